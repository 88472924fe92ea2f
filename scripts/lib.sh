# Shared by scripts/play and scripts/test: package set-up and the build.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"
# LIBRARIES are the -dev packages the door links with: ncursesw (the sysop's
# terminal) and libsodium (the league's signatures); TEST_LIBRARIES those the
# tests link with besides: GoogleTest and libvterm (the tests' terminal). A
# cross build installs both for its architecture (libncurses-dev:arm64 ...).
LIBRARIES=(libncurses-dev libsodium-dev)
TEST_LIBRARIES=(libgtest-dev libvterm-dev)
# What building and playing need: the compiler and build tools and the door's
# libraries. scripts/play installs only these.
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config "${LIBRARIES[@]}")
# What the tests need besides: their libraries, and the programs the
# whole-process tests run: a headless browser and tidy (the standings page),
# tmux (a sysop's terminal), the Debian rlogin client (a board's call), strace (a
# tool killed at each of its writes), binkd (a league's mail), lintian (the
# package's checks), mmdebstrap (a fresh Debian root for the package), man
# (the man page) and systemd (socket activation and the unit checker, for the
# door server).
TEST_PACKAGES=("${TEST_LIBRARIES[@]}" chromium-headless-shell tidy tmux rsh-redone-client strace binkd
               lintian mmdebstrap man-db systemd)
PACKAGES=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}")

# The Debian architectures the door is packaged for, and their GNU triplets.
ARCHITECTURES=(amd64 arm64 armhf)
declare -A TRIPLET=([amd64]=x86_64-linux-gnu [arm64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf)

# Installs what building for the Debian architecture ARCH takes: on another
# architecture than this machine's, its cross compiler, its libraries (multiarch,
# after dpkg --add-architecture) and its C++ run-time for the emulator.
ensure_arch_packages() {
  local arch="$1" wanted=()
  [ "$arch" = "$(dpkg --print-architecture)" ] && { ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_LIBRARIES[@]}"; return; }
  [ -n "${TRIPLET[$arch]:-}" ] || { echo "unknown architecture $arch (one of: ${ARCHITECTURES[*]})" >&2; return 2; }
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo dpkg --add-architecture "$arch"
  fi
  wanted=(cmake ninja-build pkg-config dpkg-dev "g++-${TRIPLET[$arch]}" "libstdc++6:$arch")
  for lib in "${LIBRARIES[@]}" "${TEST_LIBRARIES[@]}"; do wanted+=("$lib:$arch"); done
  ensure_packages "${wanted[@]}"
}

# Configures a build for the Debian architecture ARCH in DIR, natively or with
# its cross toolchain, with the further cmake options given (a build already
# configured only takes those options).
configure_arch() {
  local arch="$1" dir="$2"
  shift 2
  if [ -f "$dir/build.ninja" ]; then
    [ $# -gt 0 ] && cmake "$dir" "$@" > /dev/null
    return 0
  fi
  local cross=()
  if [ "$arch" != "$(dpkg --print-architecture)" ]; then
    cross=(--toolchain "$ROOT/cmake/cross-debian.cmake" "-DZORBELLA_CROSS_TRIPLET=${TRIPLET[$arch]}")
  fi
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORBELLA_DEB_ARCH="$arch" \
    "${cross[@]}" "$@"
}

# Installs the Debian packages that are not there yet: the given ones, or PACKAGES.
ensure_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# Configures (once) and builds the given targets (all when none are given).
# CMAKE_OPTIONS (an array) adds options to the configuration, as scripts/test's
# warnings as errors. With ZORBELLA_TESTS=OFF in the environment a new build
# leaves the tests out (what scripts/play does); scripts/test turns them on again.
build() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORBELLA_TESTS="${ZORBELLA_TESTS:-ON}" \
      "${CMAKE_OPTIONS[@]}"
  elif [ "${ZORBELLA_TESTS:-ON}" = ON ] && grep -q '^ZORBELLA_TESTS:BOOL=OFF' "$BUILD/CMakeCache.txt"; then
    cmake -S "$ROOT" -B "$BUILD" -DZORBELLA_TESTS=ON "${CMAKE_OPTIONS[@]}"
  elif [ ${#CMAKE_OPTIONS[@]} -gt 0 ]; then
    cmake "$BUILD" "${CMAKE_OPTIONS[@]}" > /dev/null
  fi
  cmake --build "$BUILD" -- "$@"
}
CMAKE_OPTIONS=()
