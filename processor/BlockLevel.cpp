#include "processor/BlockLevel.h"

#include "processor/CascadePipeline.h"

#include <cmath>
#include <immintrin.h>

namespace
{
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

__attribute__ ((target ("avx"))) double sumOfSquaresAvx (const float* x, int numSamples) noexcept
{
    __m256d acc[4] { _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd() };
    int n = 0;
    for (; n + 16 <= numSamples; n += 16)
    {
        const __m256 a = _mm256_loadu_ps (x + n);
        const __m256 b = _mm256_loadu_ps (x + n + 8);
        const __m256 a2 = _mm256_mul_ps (a, a);
        const __m256 b2 = _mm256_mul_ps (b, b);
        acc[0] = _mm256_add_pd (acc[0], _mm256_cvtps_pd (_mm256_castps256_ps128 (a2)));
        acc[1] = _mm256_add_pd (acc[1], _mm256_cvtps_pd (_mm256_extractf128_ps (a2, 1)));
        acc[2] = _mm256_add_pd (acc[2], _mm256_cvtps_pd (_mm256_castps256_ps128 (b2)));
        acc[3] = _mm256_add_pd (acc[3], _mm256_cvtps_pd (_mm256_extractf128_ps (b2, 1)));
    }
    const __m256d four = _mm256_add_pd (_mm256_add_pd (acc[0], acc[1]), _mm256_add_pd (acc[2], acc[3]));
    const __m128d two = _mm_add_pd (_mm256_castpd256_pd128 (four), _mm256_extractf128_pd (four, 1));
    const double sum = _mm_cvtsd_f64 (two) + _mm_cvtsd_f64 (_mm_unpackhi_pd (two, two));
    _mm256_zeroupper();
    return serialTail (x, n, numSamples, sum);
}

float channelRmsLevel (const float* samples, int numSamples) noexcept
{
    if (numSamples <= 0)
        return 0.0f;
    const double sum = simdVariantSupported (SimdVariant::avx) ? sumOfSquaresAvx (samples, numSamples) : sumOfSquaresSse2 (samples, numSamples);
    return (float) std::sqrt (sum / numSamples);
}
