#pragma once

#include <emmintrin.h>

// Mid/side coding of one stereo frame as a (mid, side) register, shared by the engine's kernels.
// L - R is formed as L + (-R) and m - s as m + (-s): IEEE subtraction is exactly addition of the
// negation, so both match the scalar form bit for bit. Always inlined, so every kernel keeps its
// own instruction set's copy.
namespace midside
{
[[gnu::always_inline]] static inline __m128d negateHigh() noexcept { return _mm_set_pd (-0.0, 0.0); }

[[gnu::always_inline]] static inline __m128d encode (float left, float right) noexcept
{
    const __m128d L = _mm_set1_pd ((double) left);
    const __m128d R = _mm_set1_pd ((double) right);
    return _mm_mul_pd (_mm_add_pd (L, _mm_xor_pd (R, negateHigh())), _mm_set1_pd (0.5));
}

[[gnu::always_inline]] static inline void decode (__m128d ms, float& left, float& right) noexcept
{
    const __m128d wet = _mm_add_pd (_mm_unpacklo_pd (ms, ms), _mm_xor_pd (_mm_unpackhi_pd (ms, ms), negateHigh()));
    const __m128 out = _mm_cvtpd_ps (wet);
    left = _mm_cvtss_f32 (out);
    right = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1));
}
} // namespace midside
