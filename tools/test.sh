#!/usr/bin/env bash
# Builds everything, prints the engine, processor and editor benchmarks and runs every test (under
# a virtual X display, since some tests open windows).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

for bench in KelvaroBench KelvaroProcessorBench KelvaroEditorBench; do
    if [ -x "$build/bench/$bench" ]; then
        "$build/bench/$bench" --benchmark_min_time=0.2
    fi
done

cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)"
