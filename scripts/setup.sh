#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds
# into ./build. Safe to run again: nothing is installed twice and the build is
# incremental.
#
#   scripts/setup.sh            everything: the program, the tools, the tests
#   scripts/setup.sh --program  only what the program needs: its packages, and
#                               the program, its libraries and drivesim
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
scope=${1:-all}

# Enough to configure the tree, build the program and run it (under Xvfb when
# there is no display); fonts-wqy-microhei shows the Chinese texts.
packages=(
    cmake ninja-build g++ pkg-config
    qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
    libqt5charts5-dev libqt5serialport5-dev libqt5sql5-sqlite
    libmodbus-dev libxcb1-dev
    xvfb xauth fonts-wqy-microhei
)
if [ "$scope" != --program ]; then
    packages+=(
        clang clang-format libclang-rt-dev lld
        mbpoll help2man dpkg-dev file tshark
    )
fi

missing=()
for pkg in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done

if ((${#missing[@]})); then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            cat >&2 <<MSG
These Debian packages are missing and this user cannot install them (not root,
and there is no sudo):
  ${missing[*]}
Have them installed as root (or by your administrator), then run this again:
  apt-get install --no-install-recommends ${missing[*]}
MSG
            exit 1
        fi
        sudo_cmd=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build_dir" -G Ninja ${CMAKE_ARGS:-}
# BUILD_TARGETS builds only those targets (for example clampdesk_tests: the
# registered suites and the programs they start).
targets=()
if [ "$scope" = --program ]; then
    targets=(--target Clampdesk drivesim)
fi
for target in ${BUILD_TARGETS:-}; do
    targets+=(--target "$target")
done
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
