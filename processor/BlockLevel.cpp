/*
 * Computes a channel's RMS level using one of three vector sums of squares, chosen by
 * bestSimdVariant. Each squares floats in single precision, widens the squares to double and adds
 * them into four independent accumulators. It then folds the accumulators together and hands the
 * leftover samples to a serial loop.
 */
#include "processor/BlockLevel.h"

#include "processor/CascadePipeline.h"

#include <cmath>
#include <immintrin.h>

namespace
{
// Adds the samples the vector loop left over, fewer than one stride, squaring in float before
// widening just as the vector path does.
double serialTail (const float* x, int from, int to, double sum) noexcept
{
    for (int n = from; n < to; ++n)
        sum += (double) (x[n] * x[n]);
    return sum;
}
} // namespace

double sumOfSquaresSse2 (const float* x, int numSamples) noexcept
{
    __m128d acc[4] { _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd() };
    int n = 0;
    // Eight samples per pass: two loads of four floats, squared, with each half widened into its
    // own accumulator; 21 samples run two passes and leave 5 for serialTail.
    for (; n + 8 <= numSamples; n += 8)
    {
        const __m128 a = _mm_loadu_ps (x + n);
        const __m128 b = _mm_loadu_ps (x + n + 4);
        const __m128 a2 = _mm_mul_ps (a, a);
        const __m128 b2 = _mm_mul_ps (b, b);
        acc[0] = _mm_add_pd (acc[0], _mm_cvtps_pd (a2));
        acc[1] = _mm_add_pd (acc[1], _mm_cvtps_pd (_mm_movehl_ps (a2, a2)));
        acc[2] = _mm_add_pd (acc[2], _mm_cvtps_pd (b2));
        acc[3] = _mm_add_pd (acc[3], _mm_cvtps_pd (_mm_movehl_ps (b2, b2)));
    }
    const __m128d sum = _mm_add_pd (_mm_add_pd (acc[0], acc[1]), _mm_add_pd (acc[2], acc[3]));
    return serialTail (x, n, numSamples, _mm_cvtsd_f64 (sum) + _mm_cvtsd_f64 (_mm_unpackhi_pd (sum, sum)));
}

// The squares are formed four at a time and widened straight into 256-bit accumulators, which
// spares a shuffle per eight samples.
__attribute__ ((target ("avx"))) double sumOfSquaresAvx (const float* x, int numSamples) noexcept
{
    __m256d acc[4] { _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd() };
    int n = 0;
    for (; n + 16 <= numSamples; n += 16)
        for (int j = 0; j < 4; ++j)
        {
            const __m128 a = _mm_loadu_ps (x + n + 4 * j);
            acc[j] = _mm256_add_pd (acc[j], _mm256_cvtps_pd (_mm_mul_ps (a, a)));
        }
    const __m256d four = _mm256_add_pd (_mm256_add_pd (acc[0], acc[1]), _mm256_add_pd (acc[2], acc[3]));
    const __m128d two = _mm_add_pd (_mm256_castpd256_pd128 (four), _mm256_extractf128_pd (four, 1));
    const double sum = _mm_cvtsd_f64 (two) + _mm_cvtsd_f64 (_mm_unpackhi_pd (two, two));
    // Clears the upper register halves before returning to code that may use non-VEX SSE, which
    // avoids the transition penalty.
    _mm256_zeroupper();
    return serialTail (x, n, numSamples, sum);
}

__attribute__ ((target ("avx512f"))) double sumOfSquaresAvx512 (const float* x, int numSamples) noexcept
{
    const __m512d zero = _mm512_setzero_pd();
    __m512d acc[4] { zero, zero, zero, zero };
    int n = 0;
    for (; n + 32 <= numSamples; n += 32)
        for (int j = 0; j < 4; ++j)
        {
            const __m256 a = _mm256_loadu_ps (x + n + 8 * j);
            // The masked form with every lane taken: GCC 12's plain one trips -Wuninitialized.
            acc[j] = _mm512_add_pd (acc[j], _mm512_mask_cvtps_pd (zero, 0xff, _mm256_mul_ps (a, a)));
        }
    const __m512d eight = _mm512_add_pd (_mm512_add_pd (acc[0], acc[1]), _mm512_add_pd (acc[2], acc[3]));
    alignas (64) double lanes[8];
    _mm512_store_pd (lanes, eight);
    double sum = 0.0;
    for (const double v : lanes)
        sum += v;
    _mm256_zeroupper();
    return serialTail (x, n, numSamples, sum);
}

float channelRmsLevel (const float* samples, int numSamples) noexcept
{
    // A zero or negative count returns 0 rather than dividing by zero.
    if (numSamples <= 0)
        return 0.0f;
    double sum = 0.0;
    switch (bestSimdVariant())
    {
        case SimdVariant::avx512: sum = sumOfSquaresAvx512 (samples, numSamples); break;
        case SimdVariant::avx:    sum = sumOfSquaresAvx (samples, numSamples); break;
        case SimdVariant::sse2:   sum = sumOfSquaresSse2 (samples, numSamples); break;
    }
    // The mean is taken in double before the root: 4 samples of 0.5 sum to 1.0, giving a mean of
    // 0.25 and a level of 0.5.
    return (float) std::sqrt (sum / numSamples);
}
