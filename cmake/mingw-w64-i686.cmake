# Cross-build for 32-bit Windows with the MinGW-w64 posix-thread compilers.
# This machine cannot execute 32-bit code: the build is compiled, never run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TARNI_MINGW_TRIPLE i686-w64-mingw32)
set(TARNI_NO_EMULATOR ON)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
