#pragma once

#include "processor/Bands.h"

#include <array>
#include <cstddef>

struct BandSpec
{
    BandType type;
    double frequency; // Hz
    double q;
};

// What the equaliser and the face's curve design from: the filter columns of the bands.
inline constexpr std::array<BandSpec, numBands> bandTable = []
{
    std::array<BandSpec, numBands> rows {};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = { bands[i].type, bands[i].frequency, bands[i].q };
    return rows;
}();

// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2)
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    [[nodiscard]] bool operator== (const BiquadCoefficients& o) const noexcept
    {
        return b0 == o.b0 && b1 == o.b1 && b2 == o.b2 && a1 == o.a1 && a2 == o.a2;
    }
};

// Squared magnitude of the band's analogue prototype at atFrequency (Hz).
[[nodiscard]] double prototypeMagnitude (BandType type, double frequency, double q, double gainDb, double atFrequency) noexcept;

// Impulse-invariant poles with zeros matched to the prototype's magnitude at DC, Nyquist and the
// band frequency (capped at 0.45 x rate). 0 dB gives the identity.
[[nodiscard]] BiquadCoefficients designMatchedBiquad (BandType type, double frequency, double q, double gainDb, double sampleRate) noexcept;

// The same design for one band at one rate, with every value that does not depend on the gain
// (the match point's sine and weights, the prototype's frequency ratios) formed once, by the same
// operations: a ramp redesigns a band every 32 samples. designMatchedBiquad is this, made afresh.
class BandDesigner
{
public:
    BandDesigner() = default;
    BandDesigner (BandType type, double frequency, double q, double sampleRate) noexcept;

    [[nodiscard]] BiquadCoefficients design (double gainDb) const noexcept;
    [[nodiscard]] double sampleRate() const noexcept { return rate; }

private:
    BandType type = BandType::bell;
    double frequency = 1000.0, q = 0.5, rate = 0.0;
    double w = 0.0, zeta = 0.0, T = 0.0;
    double phi0 = 0.0, phi1 = 0.0, phi2 = 0.0;
    std::array<double, 3> x {}, x2 {}; // frequency ratios at DC, Nyquist and the match point
};
