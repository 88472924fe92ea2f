# Cross-building on Debian for another Debian architecture with its cross
# toolchain (g++-TRIPLET) and multiarch libraries (libncurses-dev:ARCH ...):
#   cmake -DZORBELLA_CROSS_TRIPLET=aarch64-linux-gnu -DZORBELLA_DEB_ARCH=arm64 \
#         --toolchain cmake/cross-debian.cmake ...
# The tests run under qemu-user (qemu-ARCH-static) run directly, as binfmt may
# not be registered, with the multiarch libraries as the target's root (/).
if(NOT ZORBELLA_CROSS_TRIPLET)
  message(FATAL_ERROR "ZORBELLA_CROSS_TRIPLET names the target, e.g. aarch64-linux-gnu")
endif()
# try_compile's projects read this file again: hand them the triplet too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZORBELLA_CROSS_TRIPLET)
string(REGEX MATCH "^[^-]+" ZORBELLA_CROSS_CPU ${ZORBELLA_CROSS_TRIPLET})
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${ZORBELLA_CROSS_CPU})
set(CMAKE_C_COMPILER ${ZORBELLA_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ZORBELLA_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${ZORBELLA_CROSS_TRIPLET})
# pkg-config reads the target's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${ZORBELLA_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
# The target's libraries, headers and packages only; programs from the host.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
if(ZORBELLA_CROSS_CPU STREQUAL "aarch64")
  set(ZORBELLA_QEMU qemu-aarch64-static)
elseif(ZORBELLA_CROSS_CPU STREQUAL "arm")
  set(ZORBELLA_QEMU qemu-arm-static)
else()
  set(ZORBELLA_QEMU qemu-${ZORBELLA_CROSS_CPU}-static)
endif()
find_program(ZORBELLA_QEMU_PATH ${ZORBELLA_QEMU})
if(ZORBELLA_QEMU_PATH)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env QEMU_LD_PREFIX=/ ${ZORBELLA_QEMU_PATH})
endif()
