# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (the
# posix-threads flavour: std::thread and std::mutex need it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVENTA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVENTA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVENTA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVENTA_MINGW_PREFIX}-windres)

# Only mingw's own tree: the build machine's /usr/include would shadow
# mingw's C library headers.
set(CMAKE_FIND_ROOT_PATH /usr/${ORVENTA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe each: no libstdc++/libwinpthread DLLs beside it,
# and no symbols in it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -s")

# Tests run as Windows programs under wine, through the wrapper that keeps
# wine away from the machine's serial ports.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run;wine64)
