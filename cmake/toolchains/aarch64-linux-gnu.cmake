# 64-bit ARM Linux (a Raspberry Pi's), with Debian's cross compiler and the
# arm64 libraries of a second dpkg architecture (tools/install-deps.sh cross):
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# ctest runs every test on the target through qemu. "-L /" takes the loader
# and the C library both from libc6:arm64; with the cross compiler's own
# loader the two differ, and every test that starts a thread hangs.
find_program(ORDELINE_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ORDELINE_QEMU_AARCH64} -L /)
