/*
 * Designs each band's biquad by matching an analog prototype's squared magnitude at DC, at Nyquist
 * and at one in-band frequency, then runs the bands in series on doubles. ReferenceCascade holds
 * one chain's gains, coefficients and state: setTargets starts a linear ramp in dB, advance takes
 * one ramp step per 32-sample sub-block and redesigns the bands, and processSample filters one
 * sample through every band. ReferenceEngine splits a stereo pair into mid and side cascades, or
 * uses mid alone for mono, and crossfades against the dry input when the bypass target changes.
 * prepare must run before process: it sets the rate, jumps to the targets, clears state and
 * evaluates the active flags once.
 */
#pragma once

// The equaliser written the plain way, one sample at a time with no shortcuts, so the engine's
// fast paths can be held bit-identical to it.

#include "processor/FilterDesign.h"

#include <algorithm>
#include <array>
#include <cmath>

// The prototype's squared magnitude and the matched design as the algorithm states them, every
// value formed where it is first needed.
inline double plainPrototype (BandType type, double frequency, double q, double gainDb, double atFrequency)
{
    // A is the square root of the amplitude gain, 10^(gainDb/40). For +6 dB, A ≈ 1.413, and the
    // low shelf at x = 0 returns A^4 ≈ 3.98, the +6 dB power ratio.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double x = atFrequency / frequency;
    const double root = std::sqrt (A) * x / q;
    const double k = root * root;
    const double x2 = x * x;
    // Each case returns squared magnitude. At x = 0 the high shelf and the bell give 1 and the low
    // shelf gives A^4. A type not listed falls through to 1.0.
    switch (type)
    {
        case BandType::lowShelf:  return A * A * ((A - x2) * (A - x2) + k) / ((1.0 - A * x2) * (1.0 - A * x2) + k);
        case BandType::highShelf: return A * A * ((1.0 - A * x2) * (1.0 - A * x2) + k) / ((A - x2) * (A - x2) + k);
        case BandType::bell:
        {
            const double up = x * A / q;
            const double down = x / (A * q);
            return (up * up + (1.0 - x2) * (1.0 - x2)) / (down * down + (1.0 - x2) * (1.0 - x2));
        }
    }
    return 1.0;
}

inline BiquadCoefficients plainDesign (BandType type, double frequency, double q, double gainDb, double sampleRate)
{
    // Zero gain returns the pass-through section, whose output equals its input.
    if (gainDb == 0.0)
        return { 1.0, 0.0, 0.0, 0.0, 0.0 };
    const double twoPi = 6.283185307179586;
    const double A = std::pow (10.0, gainDb / 40.0);
    double w = twoPi * frequency;
    double zeta = 1.0 / (2.0 * q);
    // The shelves move the pole frequency by sqrt(A), down for the low shelf and up otherwise. The
    // bell keeps w and divides the damping by A instead.
    if (type == BandType::lowShelf)
        w = w / std::sqrt (A);
    else if (type == BandType::bell)
        zeta = 1.0 / (2.0 * A * q);
    else
        w = w * std::sqrt (A);
    const double T = 1.0 / sampleRate;
    const double r = std::exp (-zeta * w * T);
    // The matched pole pair is r·e^(±jθ). With damping at or above 1 the poles are real, and cosh
    // takes the place of cos.
    const double c = zeta < 1.0 ? std::cos (w * T * std::sqrt (1.0 - zeta * zeta)) : std::cosh (w * T * std::sqrt (zeta * zeta - 1.0));
    const double a1 = -2.0 * r * c;
    const double a2 = r * r;
    // The match frequency is capped below Nyquist because at fs/2 phi0 becomes 0, phi2 vanishes
    // and the division for B2 fails. At 48 kHz the cap is 21600 Hz.
    const double fm = std::min (0.45 * sampleRate, frequency);
    const double s = std::sin (fm * twoPi * T * 0.5);
    const double phi1 = s * s;
    const double phi0 = 1.0 - phi1;
    const double phi2 = 4.0 * phi0 * phi1;
    // A0 and A1 are the denominator's squared magnitude at DC and Nyquist. B0 and B1 scale the
    // prototype there, and B2 is solved so that the squared magnitude also matches at fm.
    const double A0 = (1.0 + a1 + a2) * (1.0 + a1 + a2);
    const double A1 = (1.0 - a1 + a2) * (1.0 - a1 + a2);
    const double A2 = -4.0 * a2;
    const double B0 = A0 * plainPrototype (type, frequency, q, gainDb, 0.0);
    const double B1 = A1 * plainPrototype (type, frequency, q, gainDb, sampleRate / 2.0);
    const double B2 = (plainPrototype (type, frequency, q, gainDb, fm) * (A0 * phi0 + A1 * phi1 + A2 * phi2) - B0 * phi0 - B1 * phi1) / phi2;
    const double W = (std::sqrt (B0) + std::sqrt (B1)) / 2.0;
    // The numerator is factored back out of B0, B1 and B2. A discriminant pushed below zero by
    // rounding is clamped to 0.
    const double b0 = (W + std::sqrt (std::max (W * W + B2, 0.0))) / 2.0;
    const double b1 = (std::sqrt (B0) - std::sqrt (B1)) / 2.0;
    const double b2 = -B2 / (4.0 * b0);
    return { b0, b1, b2, a1, a2 };
}

struct ReferenceCascade
{
    double sampleRate = 48000.0;
    // Per band, these hold the gain in use, where the ramp ends, and the dB added at each advance.
    std::array<double, numBands> gainDb {}, targetDb {}, stepDb {};
    std::array<BiquadCoefficients, numBands> coefficients {};
    std::array<double, numBands> s1 {}, s2 {};
    int rampStepsLeft = 0;
    // Set by setTargets and recomputed at the end of each advance. While it is false, process
    // leaves that cascade's signal unfiltered.
    bool active = false;

    void updateCoefficients()
    {
        for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
            coefficients[i] = plainDesign (bandTable[i].type, bandTable[i].frequency, bandTable[i].q, gainDb[i], sampleRate);
    }

    void setTargets (const double* gains)
    {
        // Unchanged targets leave a running ramp alone instead of restarting it.
        if (std::equal (gains, gains + numBands, targetDb.begin()))
            return;
        std::copy (gains, gains + numBands, targetDb.begin());
        // A 40 ms ramp in 32-sample steps: at 48 kHz, 1920 / 32 = 60 steps. Even a very low rate
        // gets at least one step.
        int n = (int) std::ceil (sampleRate * 0.04 * 0.03125);
        n = std::max (n, 1);
        for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
            stepDb[i] = (targetDb[i] - gainDb[i]) / n;
        rampStepsLeft = n;
        active = true;
    }

    void advance()
    {
        if (rampStepsLeft > 0)
        {
            for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
                gainDb[i] += stepDb[i];
            // The last step lands exactly on the targets, so rounding in the summed steps leaves
            // no residue.
            if (--rampStepsLeft == 0)
                gainDb = targetDb;
            updateCoefficients();
        }
        // Non-finite state is zeroed here, at a sub-block start, so bad input poisons a band for
        // at most one sub-block.
        for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
            if (! std::isfinite (s1[i]) || ! std::isfinite (s2[i]))
                s1[i] = s2[i] = 0.0;
        // A cascade stays active while any gain is non-zero, any state has not decayed to exactly
        // 0, or ramp steps remain.
        active = false;
        for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
            active = active || gainDb[i] != 0.0 || s1[i] != 0.0 || s2[i] != 0.0;
        active = active || rampStepsLeft > 0;
    }

    void reset()
    {
        // Jumps straight to the targets with zeroed state and drops any ramp in progress.
        gainDb = targetDb;
        rampStepsLeft = 0;
        updateCoefficients();
        s1 = {};
        s2 = {};
    }

    double processSample (double x)
    {
        for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
        {
            const auto& c = coefficients[i];
            const double y = c.b0 * x + s1[i];
            // The grouping fixes the order of rounding. Regrouping it changes the low bits that
            // the comparison checks.
            s1[i] = (c.b1 * x - c.a1 * y) + s2[i];
            s2[i] = c.b2 * x - c.a2 * y;
            x = y;
        }
        return x;
    }
};

struct ReferenceEngine
{
    bool stereo = true;
    ReferenceCascade mid, side;
    // dryMix is the dry share of the output: 0 means fully filtered and 1 means the input is left
    // untouched.
    double dryMix = 0.0, dryMixTarget = 0.0, dryMixStep = 0.001;
    int subBlockPhase = 0;

    // In stereo, mode 1 gives the gains to mid only and mode 2 to side only, and any other mode
    // gives them to both. Mono always uses mid alone.
    void setEngineTargets (const double* gains, int mode)
    {
        static const double zeros[numBands] {};
        mid.setTargets ((! stereo || mode != 2) ? gains : zeros);
        side.setTargets ((stereo && mode != 1) ? gains : zeros);
    }

    void prepare (double rate, bool isStereo, const double* gains, int mode, bool bypassed)
    {
        stereo = isStereo;
        mid.sampleRate = side.sampleRate = rate;
        subBlockPhase = 0;
        // The dry/wet fade lasts 20 ms. At 48 kHz that is 960 samples, about 0.00104 per sample.
        dryMixStep = 1.0 / std::max (0.02 * rate, 1.0);
        // Targets are set before reset, so reset jumps to the new targets and not the old ones.
        setEngineTargets (gains, mode);
        dryMixTarget = bypassed ? 1.0 : 0.0;
        mid.reset();
        side.reset();
        dryMix = dryMixTarget;
        subBlockPhase = 0;
        mid.advance();
        side.advance();
    }

    void process (float* left, float* right, int numSamples)
    {
        // With nothing to do, the buffer keeps its input, and the next active block starts a fresh
        // sub-block.
        if (! mid.active && ! side.active && dryMix == dryMixTarget)
        {
            subBlockPhase = 0;
            return;
        }
        for (int n = 0; n < numSamples; ++n)
        {
            if (subBlockPhase == 0)
            {
                mid.advance();
                side.advance();
            }
            const double L = left[n];
            double R = 0.0, wetL, wetR = 0.0;
            if (right != nullptr)
            {
                R = right[n];
                // Halving the sum and the difference means m + s and m - s give back L and R.
                double m = (L + R) * 0.5, s = (L - R) * 0.5;
                if (mid.active)
                    m = mid.processSample (m);
                if (side.active)
                    s = side.processSample (s);
                wetL = s + m;
                wetR = m - s;
            }
            else
            {
                wetL = mid.active ? mid.processSample (L) : L;
            }

            // The fade moves linearly by dryMixStep and stops exactly on the target.
            if (dryMix != dryMixTarget)
                dryMix = dryMixTarget > dryMix ? std::min (dryMix + dryMixStep, dryMixTarget)
                                               : std::max (dryMix - dryMixStep, dryMixTarget);

            // At exactly 1 nothing is written, so the input stays bit-exact. Between 0 and 1 the
            // output is a crossfade: for example, 0.25 gives 0.75 wet plus 0.25 dry.
            if (dryMix == 0.0)
            {
                left[n] = (float) wetL;
                if (right != nullptr)
                    right[n] = (float) wetR;
            }
            else if (dryMix < 1.0)
            {
                left[n] = (float) ((L - wetL) * dryMix + wetL);
                if (right != nullptr)
                    right[n] = (float) ((R - wetR) * dryMix + wetR);
            }
            subBlockPhase = (subBlockPhase + 1) % 32;
        }
    }
};
