#include "processor/CascadePipelineKernel.h"

#include <immintrin.h>

namespace
{
struct Avx
{
    using T = __m256d;
    static constexpr int W = 4;

    static T load (const double* p) noexcept { return _mm256_load_pd (p); }
    static void store (double* p, T v) noexcept { _mm256_store_pd (p, v); }
    static T zero() noexcept { return _mm256_setzero_pd(); }
    static T add (T a, T b) noexcept { return _mm256_add_pd (a, b); }
    static T sub (T a, T b) noexcept { return _mm256_sub_pd (a, b); }
    static T mul (T a, T b) noexcept { return _mm256_mul_pd (a, b); }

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

    template <int lane, int C>
    static void storeGroup (double* p, T v) noexcept
    {
        const __m128d pair = lane < 2 ? _mm256_castpd256_pd128 (v) : _mm256_extractf128_pd (v, 1);
        if constexpr (C == 2)
            _mm_store_pd (p, pair);
        else if constexpr (lane % 2 == 0)
            _mm_store_sd (p, pair);
        else
            _mm_storeh_pd (p, pair);
    }
};
} // namespace

void runPipelineAvx (PipelineJob& job) noexcept
{
    runPipelineOn<Avx> (job);
    _mm256_zeroupper();
}
