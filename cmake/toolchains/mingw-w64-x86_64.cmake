# 64-bit Windows, with Debian's mingw-w64 cross compiler (its posix thread
# model, for std::thread) and the libraries that tools/build-windows-deps.sh
# builds into the build folder (tools/install-deps.sh cross):
#
#   tools/build-windows-deps.sh build-windows
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Headers and libraries come from the mingw tree (and the folders that the
# project adds to this list), never from the machine's own.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe that needs no DLL beside it: the C and C++ run-times, winpthread,
# zlib and the archive library are all linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# The programs run here under Wine, in a Wine prefix of the build folder's
# own (made on first use); see cmake/wine-run.sh.
get_filename_component(ORDELINE_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../wine-run.sh ABSOLUTE)
set(ORDELINE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ORDELINE_WINE_RUN} ${ORDELINE_WINE_PREFIX})
