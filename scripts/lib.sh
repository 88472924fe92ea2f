# Shared by scripts/play and scripts/test: package set-up and the build.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"
# What the build and the tests use: the compiler and build tools, ncursesw (the
# sysop's terminal), GoogleTest and libvterm (the tests' terminal), and the
# programs the whole-process tests run: a headless browser and tidy (the standings
# page), tmux (a sysop's terminal), the Debian rlogin client (a board's call),
# lintian (the package's checks), mmdebstrap (a fresh Debian root for the package)
# and man (the man page).
PACKAGES=(g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev libvterm-dev
          chromium-headless-shell tidy tmux rsh-redone-client lintian mmdebstrap man-db)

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
# warnings as errors.
build() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${CMAKE_OPTIONS[@]}"
  elif [ ${#CMAKE_OPTIONS[@]} -gt 0 ]; then
    cmake "$BUILD" "${CMAKE_OPTIONS[@]}" > /dev/null
  fi
  cmake --build "$BUILD" -- "$@"
}
CMAKE_OPTIONS=()
