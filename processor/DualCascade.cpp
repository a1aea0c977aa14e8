#include "processor/DualCascade.h"

#include "processor/CascadePipeline.h"

#include <immintrin.h>

DualCascade::DualCascade (const EqCascade& m, const EqCascade& s) noexcept
{
    for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
    {
        const auto& cm = m.coefficients[i];
        const auto& cs = s.coefficients[i];
        b0[i] = _mm_set_pd (cs.b0, cm.b0);
        b1[i] = _mm_set_pd (cs.b1, cm.b1);
        b2[i] = _mm_set_pd (cs.b2, cm.b2);
        a1[i] = _mm_set_pd (cs.a1, cm.a1);
        a2[i] = _mm_set_pd (cs.a2, cm.a2);
        s1[i] = _mm_set_pd (s.state[i].s1, m.state[i].s1);
        s2[i] = _mm_set_pd (s.state[i].s2, m.state[i].s2);
    }
}

void DualCascade::store (EqCascade& m, EqCascade& s) const noexcept
{
    for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
    {
        _mm_storel_pd (&m.state[i].s1, s1[i]);
        _mm_storeh_pd (&s.state[i].s1, s1[i]);
        _mm_storel_pd (&m.state[i].s2, s2[i]);
        _mm_storeh_pd (&s.state[i].s2, s2[i]);
    }
}

namespace
{
// L - R is formed as L + (-R) and m - s as m + (-s): IEEE subtraction is exactly addition of the
// negation, so both match the scalar form bit for bit.
// Inlined into both loops (the AVX one included, so no SSE/AVX transition is paid per sample).
[[gnu::always_inline]] inline __m128d negateHigh() noexcept { return _mm_set_pd (-0.0, 0.0); }

[[gnu::always_inline]] inline __m128d encodeMidSide (float left, float right) noexcept
{
    const __m128d L = _mm_set1_pd ((double) left);
    const __m128d R = _mm_set1_pd ((double) right);
    return _mm_mul_pd (_mm_add_pd (L, _mm_xor_pd (R, negateHigh())), _mm_set1_pd (0.5));
}

[[gnu::always_inline]] inline void decodeMidSide (__m128d ms, float& left, float& right) noexcept
{
    const __m128d wet = _mm_add_pd (_mm_unpacklo_pd (ms, ms), _mm_xor_pd (_mm_unpackhi_pd (ms, ms), negateHigh()));
    const __m128 out = _mm_cvtpd_ps (wet);
    left = _mm_cvtss_f32 (out);
    right = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1));
}
} // namespace

bool DualCascade::hasAvx() noexcept
{
    return simdVariantSupported (SimdVariant::avx);
}

void DualCascade::processWet (float* left, float* right, int numSamples) noexcept
{
    if (hasAvx())
        processWetAvx (left, right, numSamples);
    else
        processWetSse2 (left, right, numSamples);
}

void DualCascade::processWetSse2 (float* left, float* right, int numSamples) noexcept
{
    // Local copies of the state stay in registers; through the members they would make a round
    // trip through memory on every sample's recurrence.
    __m128d t1[numBands], t2[numBands];
    for (int i = 0; i < numBands; ++i)
    {
        t1[i] = s1[i];
        t2[i] = s2[i];
    }

    for (int n = 0; n < numSamples; ++n)
    {
        __m128d x = encodeMidSide (left[n], right[n]);

#pragma GCC unroll 6
        for (int i = 0; i < numBands; ++i)
            x = biquadStep (x, b0[i], b1[i], b2[i], a1[i], a2[i], t1[i], t2[i]);

        decodeMidSide (x, left[n], right[n]);
    }

    for (int i = 0; i < numBands; ++i)
    {
        s1[i] = t1[i];
        s2[i] = t2[i];
    }
}

// The same loop with AVX: b1 x | b2 x and a1 y | a2 y each take one 256-bit multiply, and their
// differences one subtract. Lane by lane the operations and their order are unchanged.
__attribute__ ((target ("avx"))) void DualCascade::processWetAvx (float* left, float* right, int numSamples) noexcept
{
    __m128d t1[numBands], t2[numBands];
    __m256d b12[numBands], a12[numBands];
    for (int i = 0; i < numBands; ++i)
    {
        t1[i] = s1[i];
        t2[i] = s2[i];
        b12[i] = _mm256_set_m128d (b2[i], b1[i]);
        a12[i] = _mm256_set_m128d (a2[i], a1[i]);
    }

    for (int n = 0; n < numSamples; ++n)
    {
        __m128d x = encodeMidSide (left[n], right[n]);
        __m256d xx = _mm256_set_m128d (x, x);

#pragma GCC unroll 6
        for (int i = 0; i < numBands; ++i)
        {
            const __m256d bx = _mm256_mul_pd (b12[i], xx);
            const __m128d y = _mm_add_pd (_mm_mul_pd (b0[i], x), t1[i]);
            const __m256d yy = _mm256_set_m128d (y, y);
            const __m256d d = _mm256_sub_pd (bx, _mm256_mul_pd (a12[i], yy));
            t1[i] = _mm_add_pd (_mm256_castpd256_pd128 (d), t2[i]);
            t2[i] = _mm256_extractf128_pd (d, 1);
            x = y;
            xx = yy;
        }

        decodeMidSide (x, left[n], right[n]);
    }

    for (int i = 0; i < numBands; ++i)
    {
        s1[i] = t1[i];
        s2[i] = t2[i];
    }
    _mm256_zeroupper();
}
