#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the run need (only the
# missing ones), then configures and builds everything into ./build.
# Safe to run again: nothing is installed twice and the build is incremental.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

packages=(
    cmake ninja-build g++ pkg-config
    qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
    libqt5charts5-dev libqt5serialport5-dev libqt5sql5-sqlite
    libmodbus-dev libxcb1-dev
    clang clang-format libclang-rt-dev
    mbpoll xvfb xauth fonts-wqy-microhei
    help2man dpkg-dev file
)

missing=()
for pkg in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo_cmd=(sudo)
    fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build_dir" -G Ninja ${CMAKE_ARGS:-}
# BUILD_TARGETS builds only those targets (for example clampdesk_tests: the
# registered suites and the programs they start).
targets=()
for target in ${BUILD_TARGETS:-}; do
    targets+=(--target "$target")
done
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
