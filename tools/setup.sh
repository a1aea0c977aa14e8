#!/usr/bin/env bash
# Installs what building, running and testing need on a fresh Debian 12 machine, then configures
# and builds into build/: everything, or only the target a sourcing script names in build_target (and
# what it needs). Sourced by run.sh and test.sh.
set -euo pipefail

packages=(
    cmake g++ pkg-config ccache patch
    libexpat1-dev
    clang-14 libclang-rt-14-dev llvm-14
    juce-modules-source juce-modules-source-data
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth fonts-dejavu-core
    jackd2 libjack-jackd2-dev libxtst-dev
    qtractor
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Lets a fresh clone in another folder reuse the compiler cache.
export CCACHE_BASEDIR="$repo"
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
build="$repo/build"

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$(nproc)" ${build_target:+--target "$build_target"}
