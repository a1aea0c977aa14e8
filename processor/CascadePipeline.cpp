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

PipelineFunction pipelineFor (SimdVariant variant) noexcept
{
    switch (variant)
    {
        case SimdVariant::avx512: return hasAvx512 ? &runPipelineAvx512 : &runPipelineSse2;
        case SimdVariant::avx:    return hasAvx ? &runPipelineAvx : &runPipelineSse2;
        case SimdVariant::sse2:   break;
    }
    return &runPipelineSse2;
}
