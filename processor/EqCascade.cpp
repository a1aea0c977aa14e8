#include "processor/EqCascade.h"

#include <cmath>

void EqCascade::setTargets (const double gains[numBands]) noexcept
{
    bool same = true;
    for (int i = 0; i < numBands; ++i)
        same = same && gains[i] == targetDb[(std::size_t) i];

    if (same)
        return; // a ramp in progress carries on undisturbed

    for (int i = 0; i < numBands; ++i)
        targetDb[(std::size_t) i] = gains[i];

    auto steps = (std::int32_t) std::ceil (sampleRate * rampSeconds * 0.03125);
    if (steps < 1)
        steps = 1;

    for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
        stepDb[i] = (targetDb[i] - gainDb[i]) / steps;

    rampStepsLeft = steps;
    active = true;
}

void EqCascade::designBand (int band, const EqCascade* twin) noexcept
{
    const auto b = (std::size_t) band;
    if (twin != nullptr && twin->gainDb[b] == gainDb[b] && twin->sampleRate == sampleRate)
    {
        coefficients[b] = twin->coefficients[b];
        return;
    }
    if (designers[b].sampleRate() != sampleRate)
    {
        const auto& row = bandTable[b];
        designers[b] = BandDesigner (row.type, row.frequency, row.q, sampleRate);
    }
    coefficients[b] = designers[b].design (gainDb[b]);
}

void EqCascade::advance (const EqCascade* twin) noexcept
{
    if (rampStepsLeft > 0)
    {
        const auto before = gainDb;

        for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
            gainDb[i] += stepDb[i];

        if (--rampStepsLeft == 0)
            gainDb = targetDb; // land exactly, whatever the accumulated steps left over

        // The design is a pure function of the gain, so only bands that moved need a new one.
        for (int i = 0; i < numBands; ++i)
            if (gainDb[(std::size_t) i] != before[(std::size_t) i])
                designBand (i, twin);
    }

    // One non-finite input sample would otherwise keep the cascade producing NaN for ever.
    for (auto& st : state)
        if (! std::isfinite (st.s1) || ! std::isfinite (st.s2))
            st = {};

    bool nowActive = rampStepsLeft > 0;
    for (std::size_t i = 0; i < (std::size_t) numBands && ! nowActive; ++i)
        nowActive = gainDb[i] != 0.0 || state[i].s1 != 0.0 || state[i].s2 != 0.0;
    active = nowActive;
}

void EqCascade::reset() noexcept
{
    gainDb = targetDb;
    rampStepsLeft = 0;
    updateCoefficients();
    state = {};
}

void EqCascade::updateCoefficients() noexcept
{
    for (int i = 0; i < numBands; ++i)
        designBand (i, nullptr);
}
