#pragma once

#include "processor/CascadePipeline.h"
#include "processor/EqCascade.h"

#include <cstdint>

// Six-band mid/side equaliser with gain ramps and a crossfade to the dry input for bypass.
// Plain C++: the processor drives it, and tests and benchmarks run it directly.
//
// A block is filtered in runs with fixed coefficients (up to the next sub-block start, or the
// whole rest of the block once the gains have settled). Which loop takes a run:
// - at least the pipeline's shortestRun samples (measured per instruction set, see pipelineFor):
//   the pipelined cascades of the instruction set chosen at load (CascadePipeline);
// - shorter, mid and side both filtered, two samples or more: DualCascade, the two cascades in
//   the lanes of one register (its wet loop uses AVX where the processor has it);
// - anything else (one sample, or one cascade for Mid, Side or mono): EqCascade::processSample.
// Each does the same arithmetic in the same order, so the output is the same bit for bit.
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
