# The third-party libraries our archiver libraries link, as imported targets:
#
#   ArcDeps::libarchive  libarchive, static, built by scripts/build-deps.sh on every target
#   ArcDeps::zlib        Windows: Debian's libz-mingw-w64-dev (static); Linux: the system's
#   ArcDeps::deflate     Windows: built by scripts/build-deps.sh (static); Linux: the system's
#   ArcDeps::bzip2       Windows: built by scripts/build-deps.sh (static); Linux: the system's
#   ArcDeps::sfx_bzip2   Windows only: bzip2 built small for the self-extractor stub (sfx-bzip2)
#
# VX_DEPS_PREFIX is the cache folder of this target, in which
# scripts/build-deps.sh keeps <package>/include and <package>/lib for each
# package it builds (each a link to <package>-<Debian version>).
include_guard(GLOBAL)

if(WIN32)
  set(ARCDEPS_TRIPLE ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
elseif(CMAKE_LIBRARY_ARCHITECTURE)
  set(ARCDEPS_TRIPLE ${CMAKE_LIBRARY_ARCHITECTURE})
else()
  execute_process(COMMAND gcc -dumpmachine OUTPUT_VARIABLE ARCDEPS_TRIPLE OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(DEFINED ENV{VX_DEPS_CACHE})
  set(ARCDEPS_CACHE $ENV{VX_DEPS_CACHE})
else()
  set(ARCDEPS_CACHE $ENV{HOME}/.cache/vxarc-deps)
endif()
set(VX_DEPS_PREFIX ${ARCDEPS_CACHE}/${ARCDEPS_TRIPLE} CACHE PATH
  "Cache folder of the third-party libraries built by scripts/build-deps.sh for this target")

# arcdeps_cached(TARGET PACKAGE LIBRARY): TARGET imports
# ${VX_DEPS_PREFIX}/PACKAGE/lib/LIBRARY with its headers.
function(arcdeps_cached target package library)
  set(dir ${VX_DEPS_PREFIX}/${package})
  if(NOT EXISTS ${dir}/lib/${library})
    if(WIN32)
      set(how "scripts/build-deps.sh --windows (make deps-win)")
    else()
      set(how "scripts/build-deps.sh --linux (make deps)")
    endif()
    message(FATAL_ERROR "${package} is not built for this target: ${dir}/lib/${library} is missing; run ${how}")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${dir}/lib/${library}
    INTERFACE_INCLUDE_DIRECTORIES ${dir}/include)
endfunction()

if(WIN32)
  # Static archives named by their full path: the linker would take
  # libz.dll.a beside libz.a for a plain -lz.
  add_library(ArcDeps::zlib STATIC IMPORTED GLOBAL)
  set_target_properties(ArcDeps::zlib PROPERTIES
    IMPORTED_LOCATION /usr/${ARCDEPS_TRIPLE}/lib/libz.a
    INTERFACE_INCLUDE_DIRECTORIES /usr/${ARCDEPS_TRIPLE}/include)
  arcdeps_cached(ArcDeps::deflate libdeflate libdeflate.a)
  arcdeps_cached(ArcDeps::bzip2 bzip2 libbz2.a)
  arcdeps_cached(ArcDeps::sfx_bzip2 sfx-bzip2 libbz2.a)
  arcdeps_cached(ArcDeps::libarchive libarchive libarchive.a)
  set_property(TARGET ArcDeps::libarchive PROPERTY INTERFACE_LINK_LIBRARIES ArcDeps::bzip2 ArcDeps::zlib)
else()
  find_package(PkgConfig REQUIRED)
  if(NOT TARGET PkgConfig::ARC_ZLIB)
    pkg_check_modules(ARC_ZLIB REQUIRED IMPORTED_TARGET GLOBAL zlib)
  endif()
  if(NOT TARGET PkgConfig::ARC_DEFLATE)
    pkg_check_modules(ARC_DEFLATE REQUIRED IMPORTED_TARGET GLOBAL libdeflate)
  endif()
  find_library(ARC_BZ2_LIBRARY bz2 REQUIRED)
  find_library(ARC_LZMA_LIBRARY lzma REQUIRED)
  find_library(ARC_ZSTD_LIBRARY zstd REQUIRED)
  add_library(ArcDeps::zlib INTERFACE IMPORTED GLOBAL)
  set_property(TARGET ArcDeps::zlib PROPERTY INTERFACE_LINK_LIBRARIES PkgConfig::ARC_ZLIB)
  add_library(ArcDeps::deflate INTERFACE IMPORTED GLOBAL)
  set_property(TARGET ArcDeps::deflate PROPERTY INTERFACE_LINK_LIBRARIES PkgConfig::ARC_DEFLATE)
  add_library(ArcDeps::bzip2 INTERFACE IMPORTED GLOBAL)
  set_property(TARGET ArcDeps::bzip2 PROPERTY INTERFACE_LINK_LIBRARIES ${ARC_BZ2_LIBRARY})
  arcdeps_cached(ArcDeps::libarchive libarchive libarchive.a)
  set_property(TARGET ArcDeps::libarchive PROPERTY INTERFACE_LINK_LIBRARIES
    ArcDeps::bzip2 ArcDeps::zlib ${ARC_LZMA_LIBRARY} ${ARC_ZSTD_LIBRARY})
  # Each of our shared objects carries its own copy and exports none of it.
  set_property(TARGET ArcDeps::libarchive PROPERTY INTERFACE_LINK_OPTIONS "LINKER:--exclude-libs,libarchive.a")
endif()
# The headers would otherwise declare the functions as imported from a DLL.
set_property(TARGET ArcDeps::libarchive PROPERTY INTERFACE_COMPILE_DEFINITIONS LIBARCHIVE_STATIC)
