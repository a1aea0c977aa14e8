/*
 * Designs shelf and bell bands as biquads whose poles come from the analogue prototype by impulse
 * invariance, with zeros chosen so the squared magnitude matches the prototype at DC, Nyquist and
 * a match frequency. BandDesigner's constructor works out every value that does not depend on the
 * gain. Its design method then turns a gain into coefficients. designMatchedBiquad builds a fresh
 * designer for each call, and prototypeMagnitude evaluates the prototype alone.
 */
#include "processor/FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;
// Keeps the match point below Nyquist: at 48 kHz a 30 kHz band is matched at 0.45 × 48000 = 21600
// Hz.
constexpr double matchLimit = 0.45;

// A = 10^(gainDb / 40) and its square root, and x = atFrequency / frequency with its square,
// worked out by the caller; the arithmetic is otherwise the public function's.
double prototypeMagnitudeFor (BandType type, double q, double A, double sqrtA, double x, double x2) noexcept
{
    const double sqrtAxOverQ = sqrtA * x / q;
    const double k = sqrtAxOverQ * sqrtAxOverQ;

    switch (type)
    {
        case BandType::lowShelf:
            return A * A * ((A - x2) * (A - x2) + k) / ((1.0 - A * x2) * (1.0 - A * x2) + k);
        case BandType::bell:
        {
            const double num = x * A / q;
            const double den = x / (A * q);
            return (num * num + (1.0 - x2) * (1.0 - x2)) / (den * den + (1.0 - x2) * (1.0 - x2));
        }
        case BandType::highShelf:
            return A * A * ((1.0 - A * x2) * (1.0 - A * x2) + k) / ((A - x2) * (A - x2) + k);
    }
    // A type not listed in the switch gives a flat squared magnitude of 1.
    return 1.0;
}
} // namespace

double prototypeMagnitude (BandType type, double frequency, double q, double gainDb, double atFrequency) noexcept
{
    const double A = std::pow (10.0, gainDb / 40.0);
    const double x = atFrequency / frequency;
    return prototypeMagnitudeFor (type, q, A, std::sqrt (A), x, x * x);
}

BiquadCoefficients designMatchedBiquad (BandType type, double frequency, double q, double gainDb, double sampleRate) noexcept
{
    return BandDesigner (type, frequency, q, sampleRate).design (gainDb);
}

BandDesigner::BandDesigner (BandType bandType, double bandFrequency, double bandQ, double sampleRate) noexcept
    : type (bandType), frequency (bandFrequency), q (bandQ), rate (sampleRate)
{
    w = twoPi * frequency;
    zeta = 1.0 / (2.0 * q);
    T = 1.0 / sampleRate;

    // The band's own frequency, not the shifted shelf corner.
    const double fm = std::min (matchLimit * sampleRate, frequency);
    const double s = std::sin (fm * twoPi * T * 0.5);
    // phi1 = sin², phi0 = cos² and phi2 = 4·cos²·sin² of half the match angle. These are the
    // weights that write a biquad's squared magnitude as A0·phi0 + A1·phi1 + A2·phi2.
    phi1 = s * s;
    phi0 = 1.0 - phi1;
    phi2 = 4.0 * phi0 * phi1;

    const double at[3] { 0.0, sampleRate / 2.0, fm };
    for (std::size_t i = 0; i < 3; ++i)
    {
        x[i] = at[i] / frequency;
        x2[i] = x[i] * x[i];
    }
}

BiquadCoefficients BandDesigner::design (double gainDb) const noexcept
{
    // Exactly 0 dB returns the default coefficients, b0 = 1 with the rest 0, which pass the signal
    // unchanged.
    if (gainDb == 0.0)
        return {};

    const double A = std::pow (10.0, gainDb / 40.0);
    const double sqrtA = std::sqrt (A);
    double wa = w;
    double z = zeta;

    switch (type)
    {
        // Shelves move their corner by sqrt(A), and a bell narrows its damping by A. For example,
        // +3 dB gives A ≈ 1.189 and sqrtA ≈ 1.090.
        case BandType::lowShelf:  wa = wa / sqrtA; break;
        case BandType::bell:      z = 1.0 / (2.0 * A * q); break;
        case BandType::highShelf: wa = wa * sqrtA; break;
        default:                  return {}; // no such band: leave the signal alone
    }

    const double r = std::exp (-z * wa * T);
    // Damping of 1 or more gives two real poles, so cosh takes the place of cos.
    const double c = z < 1.0 ? std::cos (wa * T * std::sqrt (1.0 - z * z)) : std::cosh (wa * T * std::sqrt (z * z - 1.0));

    const double a1 = -2.0 * r * c;
    const double a2 = r * r;

    const double A0 = (1.0 + a1 + a2) * (1.0 + a1 + a2);
    const double A1 = (1.0 - a1 + a2) * (1.0 - a1 + a2);
    const double A2 = -4.0 * a2;

    const auto P = [&] (std::size_t i) { return prototypeMagnitudeFor (type, q, A, sqrtA, x[i], x2[i]); };
    const double B0 = A0 * P (0);
    const double B1 = A1 * P (1);
    // At DC and Nyquist a single weight is nonzero, which fixes B0 and B1 directly. B2 is solved
    // from the match point.
    const double B2 = (P (2) * (A0 * phi0 + A1 * phi1 + A2 * phi2) - B0 * phi0 - B1 * phi1) / phi2;

    const double W = (std::sqrt (B0) + std::sqrt (B1)) / 2.0;
    // b0 is the larger root of b0² − W·b0 − B2/4 = 0, since W = b0 + b2 and B2 = −4·b0·b2. A
    // negative discriminant is clamped to 0.
    const double b0 = (W + std::sqrt (std::max (W * W + B2, 0.0))) / 2.0;
    const double b1 = (std::sqrt (B0) - std::sqrt (B1)) / 2.0;
    const double b2 = -B2 / (4.0 * b0);

    return { b0, b1, b2, a1, a2 };
}
