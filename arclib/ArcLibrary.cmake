include_guard(GLOBAL)
# arclib_library(TARGET FILE SOURCES...): one of our archiver libraries,
# named exactly like the Windows library, in bin/: an ELF shared object on
# POSIX, a DLL on Windows that needs nothing but the system's DLLs (the C
# and C++ runtimes and every third-party library linked in) and exports
# its entries by their plain names, as the family's libraries do.
function(arclib_library target file)
  add_library(${target} SHARED ${ARGN})
  get_filename_component(stem ${file} NAME_WE)
  get_filename_component(ext ${file} EXT)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${stem} SUFFIX ${ext}
    LIBRARY_OUTPUT_DIRECTORY ${VX_BIN_DIR} RUNTIME_OUTPUT_DIRECTORY ${VX_BIN_DIR})
  target_link_libraries(${target} PRIVATE arccommon)
  if(WIN32)
    # No import library: nothing links against these, they are loaded by name.
    set_target_properties(${target} PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    target_link_options(${target} PRIVATE ${VX_STATIC_RUNTIME} $<$<CONFIG:Release>:-s>)
    # The link map names the functions of the stripped DLL, for
    # scripts/check-arclib-dlls.py (an entry may end in a jump to one).
    target_link_options(${target} PRIVATE -Wl,-Map=${CMAKE_BINARY_DIR}/maps/${stem}${ext}.map)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/maps)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      # stdcall entries are decorated (Unlha@16); the family's are not.
      target_link_options(${target} PRIVATE LINKER:--kill-at)
    endif()
  endif()
  # The programs that run the module (make demo) build every library.
  set_property(GLOBAL APPEND PROPERTY ARCLIB_RUNTIME_TARGETS ${target})
endfunction()
