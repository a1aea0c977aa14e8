/*
 * Supplies the AVX traits that the shared pipeline kernel is compiled over: four doubles per
 * register, compare masks, a bitwise select, broadcasts of one or two input values, and the lane
 * shift that moves each band's output up to the next band.
 */
#include "processor/CascadePipelineKernel.h"

#include <immintrin.h>

namespace
{
struct Avx
{
    using T = __m256d;

    static T atMost (T band, double t) noexcept { return _mm256_cmp_pd (band, _mm256_set1_pd (t), _CMP_LE_OQ); }
    static T above (T band, double x) noexcept { return _mm256_cmp_pd (band, _mm256_set1_pd (x), _CMP_GT_OQ); }
    // Bitwise rather than a blend, which GCC 12 took apart into integer moves.
    static T select (T mask, T a, T b) noexcept { return _mm256_or_pd (_mm256_and_pd (mask, a), _mm256_andnot_pd (mask, b)); }

    template <int C>
    static T spread (const double* p) noexcept
    {
        if constexpr (C == 2)
            return _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (p));
        else
            return _mm256_broadcast_sd (p);
    }

    template <int C>
    static T shift (T prev, T cur) noexcept
    {
        const T half = _mm256_permute2f128_pd (prev, cur, 0x21); // [prev 2, prev 3, cur 0, cur 1]
        if constexpr (C == 2)
            return half;
        else
            return _mm256_shuffle_pd (half, cur, 0x5); // [prev 3, cur 0, cur 1, cur 2]
    }

    template <int index>
    static __m128d pair (T v) noexcept
    {
        // Picks the 128-bit half holding lanes 0-1 or lanes 2-3, which storeResult uses for its
        // two-lane stores.
        return index == 0 ? _mm256_castpd256_pd128 (v) : _mm256_extractf128_pd (v, 1);
    }
};
} // namespace

void runPipelineAvx (PipelineJob& job) noexcept
{
    runPipelineOn<Avx> (job);
    // Clears the upper register halves before control returns to callers that may run non-VEX SSE
    // code.
    _mm256_zeroupper();
}
