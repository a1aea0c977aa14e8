/*
 * Checks the matched biquad designer against its analogue prototypes and against itself.
 * digitalMagnitudeSquared evaluates a designed section on the unit circle. Its result is compared
 * with prototypeMagnitude, which the tests below show returns a squared magnitude as well.
 * expectRelativelyNear compares by ratio, so small and large magnitudes get the same relative
 * tolerance. The tests sweep every bandTable entry over the rates below and pin two designs to
 * known coefficients. They also require the prepared BandDesigner, designMatchedBiquad and the
 * plain reference functions to agree bit for bit.
 */
#include "processor/FilterDesign.h"
#include "ReferenceEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

namespace
{
constexpr double pi = 3.141592653589793;
// Rates swept by the matching and bit-identity tests; at 22050 the 0.45 cap on the matching
// frequency comes into play.
const double rates[] { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };

// Evaluates H at z1 = e^(-jω), with ω = 2π·f/rate and a0 taken as 1, and returns |num|² / |den|².
// At f = 0, z1 = 1 and the result is (b0+b1+b2)² / (1+a1+a2)². At f = rate/2, z1 = -1.
double digitalMagnitudeSquared (const BiquadCoefficients& c, double frequency, double sampleRate)
{
    const auto z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    const auto z2 = z1 * z1;
    const auto num = c.b0 + c.b1 * z1 + c.b2 * z2;
    const auto den = 1.0 + c.a1 * z1 + c.a2 * z2;
    return std::norm (num) / std::norm (den);
}

// Compares by ratio, so expected must be nonzero. The message names the check and both values.
void expectRelativelyNear (double expected, double actual, double tolerance, const char* what)
{
    EXPECT_NEAR (actual / expected, 1.0, tolerance) << what << ": expected " << expected << ", got " << actual;
}
} // namespace

TEST (FilterDesign, ZeroGainIsTheIdentityButTheTiniestGainIsDesigned)
{
    // An exact zero gain must give the exact identity section. A gain of 1e-9 dB must still
    // produce nonzero feedback coefficients, so no threshold near zero collapses small gains to
    // identity.
    for (const auto& band : bandTable)
    {
        EXPECT_EQ (designMatchedBiquad (band.type, band.frequency, band.q, 0.0, 48000.0), (BiquadCoefficients { 1, 0, 0, 0, 0 }));
        const auto tiny = designMatchedBiquad (band.type, band.frequency, band.q, 1.0e-9, 48000.0);
        EXPECT_NE (tiny.a1, 0.0);
        EXPECT_NE (tiny.a2, 0.0);
    }
}

TEST (FilterDesign, MatchesKnownDesignsAt48kHz)
{
    struct Case
    {
        int band;
        BiquadCoefficients expected;
    };
    // Reference coefficients for bands 3 and 0 at +3 dB and 48 kHz, each checked to 1e-5 absolute.
    const Case cases[] {
        { 3, { 1.05100, -1.75225, 0.722889, -1.74608, 0.767719 } },
        { 0, { 1.000904, -1.990415, 0.989543, -1.990417, 0.990440 } },
    };
    for (const auto& c : cases)
    {
        const auto& band = bandTable[(std::size_t) c.band];
        const auto got = designMatchedBiquad (band.type, band.frequency, band.q, 3.0, 48000.0);
        EXPECT_NEAR (got.b0, c.expected.b0, 1e-5) << "band " << c.band;
        EXPECT_NEAR (got.b1, c.expected.b1, 1e-5) << "band " << c.band;
        EXPECT_NEAR (got.b2, c.expected.b2, 1e-5) << "band " << c.band;
        EXPECT_NEAR (got.a1, c.expected.a1, 1e-5) << "band " << c.band;
        EXPECT_NEAR (got.a2, c.expected.a2, 1e-5) << "band " << c.band;
    }
}

// The design's promise: the digital magnitude equals the analogue prototype's at DC, at Nyquist
// and at the match frequency, for every band, gain and rate the product uses.
TEST (FilterDesign, MagnitudeMatchesThePrototypeAtDcNyquistAndTheMatchFrequency)
{
    // The gain steps by 0.25, which binary floating point holds exactly. The loop therefore lands
    // on 0.0 exactly and visits 24 nonzero gains from -3 to +3.
    for (const double rate : rates)
        for (const auto& band : bandTable)
            for (double gain = -3.0; gain <= 3.0; gain += 0.25)
            {
                if (gain == 0.0)
                    continue;
                const auto c = designMatchedBiquad (band.type, band.frequency, band.q, gain, rate);
                // The matching point is the band's own frequency, capped at 0.45 of the rate. At
                // 22050 Hz that cap is 9922.5 Hz.
                const double fm = std::min (0.45 * rate, band.frequency);
                for (const double f : { 0.0, rate / 2.0, fm })
                {
                    const double expected = prototypeMagnitude (band.type, band.frequency, band.q, gain, f);
                    expectRelativelyNear (expected, digitalMagnitudeSquared (c, f, rate), 1e-9, "match");
                }

                // The squared magnitude converts to dB with 10·log10. DC therefore reads the full
                // gain for the low shelf and 0 dB for the bell and the high shelf.
                const double dcDb = 10.0 * std::log10 (digitalMagnitudeSquared (c, 0.0, rate));
                EXPECT_NEAR (dcDb, band.type == BandType::lowShelf ? gain : 0.0, 1e-8);
            }
}

TEST (FilterDesign, HighShelfAtLowRatesMatchesAtTheLimitNotAtItsFrequency)
{
    const auto& air = bandTable[5];
    const double rate = 22050.0;
    const auto c = designMatchedBiquad (air.type, air.frequency, air.q, 2.5, rate);
    // 0.45 × 22050: the cap the sweep above uses in place of the shelf's own frequency.
    const double limit = 9922.5;
    expectRelativelyNear (prototypeMagnitude (air.type, air.frequency, air.q, 2.5, limit), digitalMagnitudeSquared (c, limit, rate), 1e-9, "limit");
}

// The closed forms against the analogue transfer functions they come from, evaluated at s = jx.
TEST (FilterDesign, PrototypeIsTheSquaredMagnitudeOfTheAnalogueBand)
{
    using C = std::complex<double>;
    for (const auto& band : bandTable)
        for (const double gain : { -3.0, -1.3, 0.7, 3.0 })
            for (const double x : { 0.1, 0.5, 0.9, 1.0, 1.7, 4.0 })
            {
                // A = 10^(gain/40), so a plateau's |H|² of A⁴ equals 10^(gain/10), which is the
                // gain in dB. Each case writes the band's analogue transfer function normalised to
                // the band frequency, with x as frequency over band frequency.
                const double A = std::pow (10.0, gain / 40.0), q = band.q, sqrtA = std::sqrt (A);
                const C s (0.0, x);
                C h;
                switch (band.type)
                {
                    case BandType::lowShelf:  h = A * (s * s + (sqrtA / q) * s + A) / (A * s * s + (sqrtA / q) * s + 1.0); break;
                    case BandType::bell:      h = (s * s + (A / q) * s + 1.0) / (s * s + s / (A * q) + 1.0); break;
                    case BandType::highShelf: h = A * (A * s * s + (sqrtA / q) * s + 1.0) / (s * s + (sqrtA / q) * s + A); break;
                }
                // x is scaled back to hertz by the band frequency before prototypeMagnitude is
                // called.
                expectRelativelyNear (std::norm (h), prototypeMagnitude (band.type, band.frequency, q, gain, x * band.frequency), 1e-12, "prototype");
            }
}

TEST (FilterDesign, PrototypeEndpoints)
{
    const double gain = 2.0;
    // For +2 dB, A⁴ = 10^0.2 ≈ 1.585: the squared magnitude of the plateau.
    const double A4 = std::pow (10.0, gain / 10.0);
    EXPECT_NEAR (prototypeMagnitude (BandType::lowShelf, 40.0, 0.5, gain, 0.0), A4, 1e-12);
    EXPECT_NEAR (prototypeMagnitude (BandType::bell, 400.0, 0.5, gain, 0.0), 1.0, 1e-12);
    // At x = 1 the bell reduces to (jA/q) / (j/(Aq)) = A², so |H|² = A4.
    EXPECT_NEAR (prototypeMagnitude (BandType::bell, 400.0, 0.5, gain, 400.0), A4, 1e-12);
    EXPECT_NEAR (prototypeMagnitude (BandType::highShelf, 12000.0, 0.5, gain, 0.0), 1.0, 1e-12);
    // The high shelf only approaches A⁴ as frequency grows, so at 1e9 Hz it is checked to 1e-6
    // rather than 1e-12.
    EXPECT_NEAR (prototypeMagnitude (BandType::highShelf, 12000.0, 0.5, gain, 1.0e9), A4, 1e-6);
}

// The design with its gain-free values made once per band and rate, against the algorithm written
// out plainly: the same bits for every band, rate and a fine grid of gains, and a designer reused
// for many gains answers as a fresh one does.
TEST (FilterDesign, PreparedDesignerGivesThePlainAlgorithmsBits)
{
    // Compares the whole struct byte by byte, so 0.0 against -0.0 counts as a difference.
    auto sameBits = [] (const BiquadCoefficients& a, const BiquadCoefficients& b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    for (const double rate : rates)
        for (const auto& band : bandTable)
        {
            // One designer per band and rate is reused for all 1201 gains in turn. Any state an
            // earlier design call left behind would show as a bit difference.
            const BandDesigner designer (band.type, band.frequency, band.q, rate);
            for (int step = -600; step <= 600; ++step)
            {
                // Steps of 0.005 dB span -3 to +3. step % 7 adds up to ±6e-7 dB, with the sign of
                // step, to move gains off the grid. Step 8 gives 0.0400001, step -8 gives
                // -0.0400001, and step 0 gives exactly 0.
                const double gain = step * 0.005 + (step % 7) * 1.0e-7;
                const auto expected = plainDesign (band.type, band.frequency, band.q, gain, rate);
                // ASSERT stops at the first mismatch instead of reporting thousands.
                ASSERT_TRUE (sameBits (designer.design (gain), expected)) << band.frequency << " Hz at " << rate << ", " << gain << " dB";
                ASSERT_TRUE (sameBits (designMatchedBiquad (band.type, band.frequency, band.q, gain, rate), expected));
                // The prepared prototype must also equal plainPrototype exactly, here at 0.3 of
                // the rate.
                ASSERT_EQ (prototypeMagnitude (band.type, band.frequency, band.q, gain, 0.3 * rate),
                           plainPrototype (band.type, band.frequency, band.q, gain, 0.3 * rate));
            }
        }
}
