#include "processor/CascadePipeline.h"

namespace
{
// Probed when the binary loads, so the audio thread never meets a guarded static.
const bool hasAvx = [] {
    __builtin_cpu_init(); // static initialisers may run before the compiler's own CPU probe
    return __builtin_cpu_supports ("avx") != 0;
}();

const bool hasAvx512 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") != 0;
}();
} // namespace

bool simdVariantSupported (SimdVariant variant) noexcept
{
    switch (variant)
    {
        case SimdVariant::sse2:   return true;
        case SimdVariant::avx:    return hasAvx;
        case SimdVariant::avx512: return hasAvx512;
    }
    return false;
}

SimdVariant bestSimdVariant() noexcept
{
    return hasAvx512 ? SimdVariant::avx512 : hasAvx ? SimdVariant::avx : SimdVariant::sse2;
}

Pipeline pipelineFor (SimdVariant variant) noexcept
{
    // Shortest runs measured to gain from the pipeline; a sub-block's 32 samples stay one at a
    // time on SSE2, which has too few registers to hide the filling.
    constexpr Pipeline sse2 { &runPipelineSse2, 36 }, avx { &runPipelineAvx, 16 }, avx512 { &runPipelineAvx512, 10 };
    static_assert (sse2.shortestRun >= numBands && avx.shortestRun >= numBands && avx512.shortestRun >= numBands,
                   "a run must fill the pipeline");
    switch (variant)
    {
        case SimdVariant::avx512: return hasAvx512 ? avx512 : sse2;
        case SimdVariant::avx:    return hasAvx ? avx : sse2;
        case SimdVariant::sse2:   break;
    }
    return sse2;
}
