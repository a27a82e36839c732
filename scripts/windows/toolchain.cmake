# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TALVERA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TALVERA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALVERA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TALVERA_MINGW}-windres)
set(CMAKE_AR ${TALVERA_MINGW}-gcc-ar-posix)
set(CMAKE_RANLIB ${TALVERA_MINGW}-gcc-ranlib-posix)
# The dependencies built for Windows live in TALVERA_WINDOWS_PREFIX; nothing of
# the build machine's own libraries may leak in.
set(CMAKE_FIND_ROOT_PATH /usr/${TALVERA_MINGW} $ENV{TALVERA_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# One self-contained program each: the C and C++ run times and winpthreads
# linked in, so the folder needs no DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
