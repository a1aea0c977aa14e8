#pragma once

#include "processor/FilterDesign.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct BiquadState
{
    double s1 = 0.0, s2 = 0.0;
};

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
            const double y = c.b0 * x + st.s1;
            st.s1 = (c.b1 * x - c.a1 * y) + st.s2;
            st.s2 = c.b2 * x - c.a2 * y;
            x = y;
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
