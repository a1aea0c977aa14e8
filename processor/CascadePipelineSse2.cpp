#include "processor/CascadePipelineKernel.h"

namespace
{
struct Sse2
{
    using T = __m128d;

    static T atMost (T band, double t) noexcept { return _mm_cmple_pd (band, _mm_set1_pd (t)); }
    static T above (T band, double x) noexcept { return _mm_cmpgt_pd (band, _mm_set1_pd (x)); }
    static T select (T mask, T a, T b) noexcept { return _mm_or_pd (_mm_and_pd (mask, a), _mm_andnot_pd (mask, b)); }

    // The input group at p repeated across the register, so its top C lanes hold it.
    template <int C>
    static T spread (const double* p) noexcept
    {
        if constexpr (C == 2)
            return _mm_load_pd (p);
        else
            return _mm_load1_pd (p);
    }

    // [top C lanes of prev, cur without its top C lanes]
    template <int C>
    static T shift (T prev, T cur) noexcept
    {
        if constexpr (C == 2)
            return prev;
        else
            return _mm_shuffle_pd (prev, cur, 1);
    }

    // Lanes 2 x index and 2 x index + 1.
    template <int index>
    static __m128d pair (T v) noexcept
    {
        return v;
    }
};
} // namespace

void runPipelineSse2 (PipelineJob& job) noexcept
{
    runPipelineOn<Sse2> (job);
}
