#pragma once

#include "processor/CascadePipeline.h"
#include "processor/EqCascade.h"

#include <cstdint>

// Six-band mid/side equaliser with gain ramps and a crossfade to the dry input for bypass.
// Plain C++: the processor drives it, and tests and benchmarks run it directly.
class EqEngine
{
public:
    static constexpr double crossfadeSeconds = 0.02;

    EqEngine() = default;

    void prepare (double sampleRate, bool stereo, const double gains[numBands], int mode, bool bypassed) noexcept;

    // mode: 0 Both, 1 Mid, 2 Side (already clamped).
    void setEngineTargets (const double gains[numBands], int mode) noexcept;

    // Equalises in place; right is null on the mono path.
    void process (float* left, float* right, int numSamples) noexcept;

    // Runs on the given instruction set instead of the best one found at load; false, and no
    // change, when the processor lacks it. For tests and benchmarks.
    bool useVariant (SimdVariant variant) noexcept;

    bool stereo = true;
    EqCascade mid;
    EqCascade side;
    double dryMix = 0.0;
    double dryMixTarget = 0.0; // 1.0 to bypass, written before each block
    double dryMixStep = 0.001;
    std::int32_t subBlockPhase = 0;

private:
    Pipeline pipeline = pipelineFor (bestSimdVariant());

    bool runPipelined (PipelineFeed feed, EqCascade& first, float* left, float* right, int numSamples) noexcept;
    void processStereoRun (float* left, float* right, int numSamples) noexcept;
    void processMonoRun (float* left, int numSamples) noexcept;
};
