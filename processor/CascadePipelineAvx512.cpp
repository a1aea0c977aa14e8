#include "processor/CascadePipelineKernel.h"

#include <immintrin.h>

namespace
{
// Shuffles use their masked forms with every lane taken: the plain forms in GCC 12's header start
// from an undefined register and trip -Wuninitialized there.
constexpr __mmask8 all = 0xff;

struct Avx512
{
    using T = __m512d;

    static __mmask8 atMost (T band, double t) noexcept { return _mm512_cmp_pd_mask (band, _mm512_set1_pd (t), _CMP_LE_OQ); }
    static __mmask8 above (T band, double x) noexcept { return _mm512_cmp_pd_mask (band, _mm512_set1_pd (x), _CMP_GT_OQ); }
    static T select (__mmask8 mask, T a, T b) noexcept { return _mm512_mask_blend_pd (mask, b, a); }

    // Only the top C lanes matter: for a pair, the four doubles ending with it are repeated.
    template <int C>
    static T spread (const double* p) noexcept
    {
        if constexpr (C == 2)
            return _mm512_mask_broadcast_f64x4 (_mm512_setzero_pd(), all, _mm256_loadu_pd (p - 2));
        else
            return _mm512_set1_pd (*p);
    }

    template <int C>
    static T shift (T prev, T cur) noexcept
    {
        const __m512i c = _mm512_castpd_si512 (cur);
        return _mm512_castsi512_pd (_mm512_mask_alignr_epi64 (c, all, c, _mm512_castpd_si512 (prev), 8 - C));
    }

    template <int index>
    static __m128d pair (T v) noexcept
    {
        return _mm_castps_pd (_mm512_mask_extractf32x4_ps (_mm_setzero_ps(), all, _mm512_castpd_ps (v), index));
    }
};
} // namespace

void runPipelineAvx512 (PipelineJob& job) noexcept
{
    runPipelineOn<Avx512> (job);
    _mm256_zeroupper();
}
