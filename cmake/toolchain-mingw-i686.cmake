# Cross build for 32-bit Windows with Debian's MinGW-w64 (the posix thread model,
# for std::jthread): presets windows-i686. Everything is linked statically, the C
# and C++ run-time and winpthreads included, so that each .exe needs only
# Windows' own DLLs. The tests run under wine (scripts/wine-run.sh), in a wine
# prefix of the build folder's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# SHA-512 schedules in GCC vector pairs, inline and internal: the note that
# such values would pass differently without SSE concerns no interface here.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
# The wine prefix lives in the build folder (its first run takes some seconds).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh
                                  ${CMAKE_BINARY_DIR}/wine)
