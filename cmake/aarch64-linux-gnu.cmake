# Cross build for aarch64 Linux with Debian's g++-aarch64-linux-gnu; the libraries of the
# target come from Debian's arm64 multiarch packages in /usr/lib/aarch64-linux-gnu
# (scripts/install-deps --cross aarch64). Tests run through qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Headers are shared with the build machine; libraries and CMake packages are the target's
# alone, and programs (gzip, bash) the build machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# -L finds the loader of the cross C library; the library path keeps that loader with its own
# libc and libm (the ones linked against) instead of the arm64 packages' copies, which the
# target's other libraries (libpng, libtinfo) pull in.
find_program(GUDGEON_QEMU_AARCH64 qemu-aarch64)
if(GUDGEON_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    "${GUDGEON_QEMU_AARCH64};-L;/usr/aarch64-linux-gnu;-E;LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib")
else()
  message(WARNING "qemu-aarch64 not found (scripts/install-deps --cross aarch64): the tests "
                  "cannot run on this machine")
endif()

