#pragma once

#include "processor/FilterDesign.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct BiquadState
{
    double s1 = 0.0, s2 = 0.0;
};

// One biquad step in transposed direct form II, for a double or lane by lane for a GCC vector of
// doubles: every cascade loop runs this, so each lane of each path does the same operations in
// the same order and all paths give the same bits.
template <typename T>
[[gnu::always_inline]] inline T biquadStep (T x, T b0, T b1, T b2, T a1, T a2, T& s1, T& s2) noexcept
{
    const T y = b0 * x + s1;
    s1 = (b1 * x - a1 * y) + s2;
    s2 = b2 * x - a2 * y;
    return y;
}

// Six biquads in series (transposed direct form II) whose gains glide to new targets over 40 ms,
// one step per 32-sample sub-block.
class EqCascade
{
public:
    static constexpr int subBlockLength = 32;
    static constexpr double rampSeconds = 0.04;

    EqCascade() = default;

    void setTargets (const double gains[numBands]) noexcept;

    // One sub-block step. A twin that has already stepped this sub-block lends its designs for
    // bands whose gain equals ours, so identical mid and side settings are designed once.
    void advance (const EqCascade* twin = nullptr) noexcept;

    void reset() noexcept;
    void updateCoefficients() noexcept;

    [[nodiscard]] double processSample (double x) noexcept
    {
        for (int i = 0; i < numBands; ++i)
        {
            const auto& c = coefficients[(std::size_t) i];
            auto& st = state[(std::size_t) i];
            x = biquadStep (x, c.b0, c.b1, c.b2, c.a1, c.a2, st.s1, st.s2);
        }
        return x;
    }

    double sampleRate = 48000.0;
    std::array<double, numBands> gainDb {};
    std::array<double, numBands> targetDb {};
    std::array<double, numBands> stepDb {};
    std::array<BiquadCoefficients, numBands> coefficients {};
    std::array<BiquadState, numBands> state {};
    std::int32_t rampStepsLeft = 0;
    bool active = false;

private:
    void designBand (int band, const EqCascade* twin) noexcept;

    std::array<BandDesigner, numBands> designers {}; // for the rate they were made at
};
