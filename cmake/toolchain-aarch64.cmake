# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-building for 64-bit ARM (Debian's arm64) on another Debian machine: Debian's cross
# compiler and the arm64 libraries of multiarch (dpkg --add-architecture arm64; the -dev:arm64
# packages scripts/install-deps installs). The programs the build runs (the asset tool) and the
# tests run under qemu's user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KTOTAM_TRIPLET aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${KTOTAM_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KTOTAM_TRIPLET}-g++)

# The emulator runs a program with one C library, loader and libc.so.6 of the same build. With
# multiarch's libc6:arm64 installed (SDL's and libpng's arm64 packages need it) the loader is
# /lib/ld-linux-aarch64.so.1 and the libraries come from /lib/aarch64-linux-gnu through the
# system's loader cache. Pointing the emulator at the cross toolchain's folder instead
# (-L /usr/aarch64-linux-gnu) would start that folder's loader, of another build of the C
# library, over multiarch's libc.so.6: the pair's private interfaces differ, and a child made by
# fork() then hangs at its first step. That folder is used only where multiarch's is missing.
find_program(KTOTAM_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
if(EXISTS /lib/ld-linux-aarch64.so.1)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KTOTAM_QEMU_AARCH64})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KTOTAM_QEMU_AARCH64} -L /usr/${KTOTAM_TRIPLET})
endif()

# Libraries and headers from the arm64 multiarch folders only, programs (gzip, pkg-config) from
# the build machine.
set(CMAKE_LIBRARY_ARCHITECTURE ${KTOTAM_TRIPLET})
set(CMAKE_FIND_ROOT_PATH /usr/${KTOTAM_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config reads the arm64 .pc files (SDL2, X11), not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${KTOTAM_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
