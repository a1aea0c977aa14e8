#!/usr/bin/env bash
# Builds everything, prints the engine and processor benchmarks and runs every test (under a
# virtual X display, since some tests open windows).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

if [ -x "$build/bench/KelvaroBench" ]; then
    "$build/bench/KelvaroBench" --benchmark_min_time=0.2
    "$build/bench/KelvaroProcessorBench" --benchmark_min_time=0.2
fi

cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)"
