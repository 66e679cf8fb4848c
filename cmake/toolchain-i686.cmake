# Cross build for i686 Linux with Debian's g++-i686-linux-gnu: the digest
# library and its known-answer runner (scripts/cross-kat.sh). Linked statically,
# so that qemu-user runs it without the target's loader.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386-static -L /usr/i686-linux-gnu)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# SHA-512 schedules in GCC vector pairs, inline and internal: the note that
# such values would pass differently without SSE concerns no interface here.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
