# Shared by scripts/play and scripts/test: package set-up and the build.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"
# What building and playing need: the compiler and build tools, ncursesw (the
# sysop's terminal) and libsodium (the league's signatures). scripts/play
# installs only these.
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libncurses-dev libsodium-dev)
# What the tests need besides: GoogleTest and libvterm (the tests' terminal), and
# the programs the whole-process tests run: a headless browser and tidy (the
# standings page), tmux (a sysop's terminal), the Debian rlogin client (a
# board's call), strace (a tool killed at each of its writes), binkd (a
# league's mail) and systemd (socket activation and the unit checker, for the
# door server).
TEST_PACKAGES=(libgtest-dev libvterm-dev chromium-headless-shell tidy tmux rsh-redone-client strace binkd systemd)
PACKAGES=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}")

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

# Configures (once) and builds the given targets (all when none are given). With
# ZORBELLA_TESTS=OFF in the environment a new build leaves the tests out (what
# scripts/play does); scripts/test turns them on again.
build() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORBELLA_TESTS="${ZORBELLA_TESTS:-ON}"
  elif [ "${ZORBELLA_TESTS:-ON}" = ON ] && grep -q '^ZORBELLA_TESTS:BOOL=OFF' "$BUILD/CMakeCache.txt"; then
    cmake -S "$ROOT" -B "$BUILD" -DZORBELLA_TESTS=ON
  fi
  cmake --build "$BUILD" -- "$@"
}
