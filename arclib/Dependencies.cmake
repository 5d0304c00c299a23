# The libraries our archiver libraries are built on: libarchive, zlib,
# libdeflate and bzip2 (cmake/ArclibDeps.cmake), and threads.
include_guard(GLOBAL)
include(${PROJECT_SOURCE_DIR}/cmake/ArclibDeps.cmake)
find_package(Threads REQUIRED)
