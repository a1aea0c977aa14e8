#!/usr/bin/env bash
# Builds everything, prints the engine, processor and editor benchmarks and runs every test (under
# a virtual X display, since some tests open windows); then the reliability runs: the engine,
# processor, CLAP and VST3 tests, the state fuzzers and the soak built with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan), and the threaded CLAP layer and outgoing-event tests
# with ThreadSanitizer (build-tsan).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

for bench in KelvaroBench KelvaroProcessorBench KelvaroEditorBench; do
    if [ -x "$build/bench/$bench" ]; then
        "$build/bench/$bench" --benchmark_min_time=0.2
    fi
done

(cd "$build" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)")

# One clang build per sanitizer flavour, each compiling the framework once. -O1 keeps the
# framework's compile short; the fuzzers need clang's libFuzzer.
sanitized_build() {
    local dir="$1" sanitizers="$2"
    shift 2
    cmake -S "$repo" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" \
        -DKELVARO_SANITIZERS="$sanitizers" -DKELVARO_BUILD_BENCH=ON "$@"
}

asan_tests=(EngineTests ProcessorTests KelvaroSettingsFileTest ClapPluginTests ClapLayerTests ClapOutgoingTests ClapGuiTests KelvaroVst3HostTest StateRegressionTests KelvaroSoak)
sanitized_build "$repo/build-asan" address,undefined -DKELVARO_BUILD_FUZZERS=ON
cmake --build "$repo/build-asan" -j"$(nproc)" --target "${asan_tests[@]}" ProcessorStateFuzzer ClapStateFuzzer
(
    cd "$repo/build-asan"
    export ASAN_OPTIONS=strict_string_checks=1
    export UBSAN_OPTIONS=print_stacktrace=1
    regex="^($(IFS='|'; echo "${asan_tests[*]}")|ProcessorStateFuzz|ClapStateFuzz)\$"
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)" -R "$regex"
)

sanitized_build "$repo/build-tsan" thread
cmake --build "$repo/build-tsan" -j"$(nproc)" --target ClapLayerTests ClapOutgoingTests
(
    cd "$repo/build-tsan"
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
    ctest --output-on-failure -R '^(ClapLayerTests|ClapOutgoingTests)$'
)
