#pragma once

#include "processor/EqCascade.h"

#include <emmintrin.h>

// The mid and side cascades side by side: lane 0 of each register is mid, lane 1 is side. Every
// lane does exactly the scalar cascade's arithmetic in the same order, so the result is
// bit-identical to running the two cascades one after the other.
class DualCascade
{
public:
    DualCascade (const EqCascade& mid, const EqCascade& side) noexcept;

    // Writes the filter state back into the two cascades.
    void store (EqCascade& mid, EqCascade& side) const noexcept;

    [[nodiscard]] __m128d process (__m128d x) noexcept
    {
        for (int i = 0; i < numBands; ++i)
            x = biquadStep (x, b0[i], b1[i], b2[i], a1[i], a2[i], s1[i], s2[i]);
        return x;
    }

    // Mid/side encode, both cascades and decode for a run with the crossfade settled on the
    // equalised signal: the engine's common case. Uses AVX where the processor has it.
    void processWet (float* left, float* right, int numSamples) noexcept;

    void processWetSse2 (float* left, float* right, int numSamples) noexcept;
    void processWetAvx (float* left, float* right, int numSamples) noexcept;
    [[nodiscard]] static bool hasAvx() noexcept;

private:
    __m128d b0[numBands], b1[numBands], b2[numBands], a1[numBands], a2[numBands];
    __m128d s1[numBands], s2[numBands];
};
