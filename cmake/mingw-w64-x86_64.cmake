# Cross-building the Windows tool with Debian's mingw-w64 (64-bit, posix threads).
# Used by tools/build-windows.sh: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(YWF_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${YWF_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${YWF_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${YWF_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${YWF_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run through Wine.
find_program(YWF_WINE NAMES wine wine64)
if(YWF_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${YWF_WINE})
endif()

# One file, nothing beside it: the C and C++ runtimes are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
