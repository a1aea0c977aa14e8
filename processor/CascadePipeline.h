#pragma once

#include "processor/EqCascade.h"

// The cascades run as a pipeline: at each step band k works on the sample that band k - 1 had
// one step earlier, so the biquads of a step do not wait for one another and share wide
// registers. Each biquad still does the plain per-sample arithmetic in the same order, so the
// output is bit-identical to running one sample through all bands before the next.

// Instruction sets the pipeline is compiled for; the best one the processor has is chosen when
// the binary loads.
enum class SimdVariant
{
    sse2,
    avx, // 256-bit; AVX2 processors take it too, as it needs nothing beyond AVX
    avx512
};

// Which cascades a run filters and what it makes of their output.
enum class PipelineFeed
{
    both,     // stereo: mid and side
    midOnly,  // stereo: mid filtered, side passed
    sideOnly, // stereo: side filtered, mid passed
    mono      // one channel through the mid cascade
};

// The crossfade toward the dry input during a run: settled on the equalised output, settled on
// the dry input (the cascades run but nothing is written), or moving.
enum class PipelineFade
{
    wet,
    dry,
    moving
};

struct PipelineJob
{
    EqCascade* first = nullptr;  // mid, or the one filtering cascade
    EqCascade* second = nullptr; // side, for PipelineFeed::both
    float* left = nullptr;
    float* right = nullptr; // null for PipelineFeed::mono
    int numSamples = 0;     // at least the pipeline's depth, numBands
    PipelineFeed feed = PipelineFeed::both;
    PipelineFade fade = PipelineFade::wet;
    double dryMix = 0.0; // advanced sample by sample while the fade moves
    double dryMixTarget = 0.0;
    double dryMixStep = 0.0;
};

// Runs a job with coefficients fixed for its length, leaving the filter state in the cascades.
using PipelineFunction = void (*) (PipelineJob& job) noexcept;

struct Pipeline
{
    PipelineFunction run;
    int shortestRun; // below this, filling and draining cost more than one sample at a time
};

[[nodiscard]] bool simdVariantSupported (SimdVariant variant) noexcept;
[[nodiscard]] SimdVariant bestSimdVariant() noexcept;
[[nodiscard]] Pipeline pipelineFor (SimdVariant variant) noexcept;

// One per instruction set, each compiled in its own source file with that set enabled.
void runPipelineSse2 (PipelineJob& job) noexcept;
void runPipelineAvx (PipelineJob& job) noexcept;
void runPipelineAvx512 (PipelineJob& job) noexcept;
