#include "processor/EqEngine.h"

#include <algorithm>
#include <emmintrin.h>

namespace
{
constexpr double zeroGains[numBands] {};

// Mid and side share one SSE2 register: lane 0 is mid, lane 1 is side. Every lane does exactly
// the scalar cascade's arithmetic in the same order, so the result is bit-identical to it.
struct DualCascade
{
    __m128d b0[numBands], b1[numBands], b2[numBands], a1[numBands], a2[numBands];
    __m128d s1[numBands], s2[numBands];

    DualCascade (const EqCascade& m, const EqCascade& s) noexcept
    {
        for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
        {
            const auto& cm = m.coefficients[i];
            const auto& cs = s.coefficients[i];
            b0[i] = _mm_set_pd (cs.b0, cm.b0);
            b1[i] = _mm_set_pd (cs.b1, cm.b1);
            b2[i] = _mm_set_pd (cs.b2, cm.b2);
            a1[i] = _mm_set_pd (cs.a1, cm.a1);
            a2[i] = _mm_set_pd (cs.a2, cm.a2);
            s1[i] = _mm_set_pd (s.state[i].s1, m.state[i].s1);
            s2[i] = _mm_set_pd (s.state[i].s2, m.state[i].s2);
        }
    }

    void store (EqCascade& m, EqCascade& s) const noexcept
    {
        for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
        {
            _mm_storel_pd (&m.state[i].s1, s1[i]);
            _mm_storeh_pd (&s.state[i].s1, s1[i]);
            _mm_storel_pd (&m.state[i].s2, s2[i]);
            _mm_storeh_pd (&s.state[i].s2, s2[i]);
        }
    }

    __m128d process (__m128d x) noexcept
    {
        for (int i = 0; i < numBands; ++i)
        {
            const __m128d y = _mm_add_pd (_mm_mul_pd (b0[i], x), s1[i]);
            s1[i] = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1[i], x), _mm_mul_pd (a1[i], y)), s2[i]);
            s2[i] = _mm_sub_pd (_mm_mul_pd (b2[i], x), _mm_mul_pd (a2[i], y));
            x = y;
        }
        return x;
    }
};

// Settled wet output through both cascades. L - R is formed as L + (-R) and m - s as m + (-s):
// IEEE subtraction is exactly addition of the negation, so this matches the scalar form bit for bit.
void dualWetLoop (DualCascade& dual, float* left, float* right, int numSamples) noexcept
{
    const __m128d half = _mm_set1_pd (0.5);
    const __m128d negateHigh = _mm_set_pd (-0.0, 0.0);

    // Local copies of the state stay in registers; through the struct they would make a round
    // trip through memory on every sample's recurrence.
    __m128d s1[numBands], s2[numBands];
    for (int i = 0; i < numBands; ++i)
    {
        s1[i] = dual.s1[i];
        s2[i] = dual.s2[i];
    }

    for (int n = 0; n < numSamples; ++n)
    {
        const __m128d L = _mm_set1_pd ((double) left[n]);
        const __m128d R = _mm_set1_pd ((double) right[n]);
        __m128d x = _mm_mul_pd (_mm_add_pd (L, _mm_xor_pd (R, negateHigh)), half);

#pragma GCC unroll 6
        for (int i = 0; i < numBands; ++i)
        {
            const __m128d y = _mm_add_pd (_mm_mul_pd (dual.b0[i], x), s1[i]);
            s1[i] = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (dual.b1[i], x), _mm_mul_pd (dual.a1[i], y)), s2[i]);
            s2[i] = _mm_sub_pd (_mm_mul_pd (dual.b2[i], x), _mm_mul_pd (dual.a2[i], y));
            x = y;
        }

        const __m128d wet = _mm_add_pd (_mm_unpacklo_pd (x, x), _mm_xor_pd (_mm_unpackhi_pd (x, x), negateHigh));
        const __m128 out = _mm_cvtpd_ps (wet);
        left[n] = _mm_cvtss_f32 (out);
        right[n] = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1));
    }

    for (int i = 0; i < numBands; ++i)
    {
        dual.s1[i] = s1[i];
        dual.s2[i] = s2[i];
    }
}

// Output of one sample: a settled wet or dry run skips the per-sample fade arithmetic.
enum class Fade
{
    wet,
    dry,
    moving
};

Fade fadeFor (double dryMix, double target) noexcept
{
    if (dryMix != target)
        return Fade::moving;
    if (dryMix == 0.0)
        return Fade::wet;
    return dryMix >= 1.0 ? Fade::dry : Fade::moving;
}

inline void stepFade (double& dryMix, double target, double step) noexcept
{
    if (dryMix != target)
        dryMix = target > dryMix ? std::min (dryMix + step, target) : std::max (dryMix - step, target);
}

// Filter(m, s) filters the mid and side values in place.
template <Fade fade, typename Filter>
void stereoLoop (float* left, float* right, int numSamples, double& dryMix, double target, double step, Filter&& filter) noexcept
{
    for (int n = 0; n < numSamples; ++n)
    {
        const double L = left[n];
        const double R = right[n];
        double m = (L + R) * 0.5;
        double s = (L - R) * 0.5;
        filter (m, s);
        const double wetL = s + m;
        const double wetR = m - s;

        if constexpr (fade == Fade::wet)
        {
            left[n] = (float) wetL;
            right[n] = (float) wetR;
        }
        else if constexpr (fade == Fade::moving)
        {
            stepFade (dryMix, target, step);
            if (dryMix == 0.0)
            {
                left[n] = (float) wetL;
                right[n] = (float) wetR;
            }
            else if (dryMix < 1.0)
            {
                left[n] = (float) ((L - wetL) * dryMix + wetL);
                right[n] = (float) ((R - wetR) * dryMix + wetR);
            }
        }
    }
}

template <typename Filter>
void stereoRun (float* left, float* right, int numSamples, double& dryMix, double target, double step, Filter&& filter) noexcept
{
    switch (fadeFor (dryMix, target))
    {
        case Fade::wet:    stereoLoop<Fade::wet> (left, right, numSamples, dryMix, target, step, filter); break;
        case Fade::dry:    stereoLoop<Fade::dry> (left, right, numSamples, dryMix, target, step, filter); break;
        case Fade::moving: stereoLoop<Fade::moving> (left, right, numSamples, dryMix, target, step, filter); break;
    }
}
} // namespace

void EqEngine::prepare (double sampleRate, bool isStereo, const double gains[numBands], int mode, bool bypassed) noexcept
{
    stereo = isStereo;
    mid.sampleRate = side.sampleRate = sampleRate;
    subBlockPhase = 0;
    dryMixStep = 1.0 / std::max (crossfadeSeconds * sampleRate, 1.0);
    setEngineTargets (gains, mode);
    dryMixTarget = bypassed ? 1.0 : 0.0;
    mid.reset();
    side.reset();
    dryMix = dryMixTarget;
    subBlockPhase = 0;
    mid.advance();
    side.advance();
}

void EqEngine::setEngineTargets (const double gains[numBands], int mode) noexcept
{
    const bool midGets = ! stereo || mode != 2;
    const bool sideGets = stereo && mode != 1;
    mid.setTargets (midGets ? gains : zeroGains);
    side.setTargets (sideGets ? gains : zeroGains);
}

void EqEngine::process (float* left, float* right, int numSamples) noexcept
{
    if (! mid.active && ! side.active && dryMix == dryMixTarget)
    {
        subBlockPhase = 0;
        return;
    }

    // Within a sub-block nothing but the fade changes, so each run up to the next sub-block start
    // is processed with one fixed choice of cascades.
    for (int done = 0; done < numSamples;)
    {
        if (subBlockPhase == 0)
        {
            mid.advance();
            side.advance (&mid);
        }

        const int run = std::min (EqCascade::subBlockLength - subBlockPhase, numSamples - done);
        if (right != nullptr)
            processStereoRun (left + done, right + done, run);
        else
            processMonoRun (left + done, run);

        done += run;
        subBlockPhase = (subBlockPhase + run) % EqCascade::subBlockLength;
    }
}

void EqEngine::processStereoRun (float* left, float* right, int numSamples) noexcept
{
    if (mid.active && side.active)
    {
        DualCascade dual (mid, side);
        if (fadeFor (dryMix, dryMixTarget) == Fade::wet)
            dualWetLoop (dual, left, right, numSamples); // the common case, kept in registers throughout
        else
            stereoRun (left, right, numSamples, dryMix, dryMixTarget, dryMixStep, [&dual] (double& m, double& s) {
                alignas (16) double out[2];
                _mm_store_pd (out, dual.process (_mm_set_pd (s, m)));
                m = out[0];
                s = out[1];
            });
        dual.store (mid, side);
    }
    else if (mid.active)
        stereoRun (left, right, numSamples, dryMix, dryMixTarget, dryMixStep, [this] (double& m, double&) { m = mid.processSample (m); });
    else if (side.active)
        stereoRun (left, right, numSamples, dryMix, dryMixTarget, dryMixStep, [this] (double&, double& s) { s = side.processSample (s); });
    else
        stereoRun (left, right, numSamples, dryMix, dryMixTarget, dryMixStep, [] (double&, double&) {});
}

void EqEngine::processMonoRun (float* left, int numSamples) noexcept
{
    const bool filter = mid.active;
    for (int n = 0; n < numSamples; ++n)
    {
        const double L = left[n];
        const double wet = filter ? mid.processSample (L) : L;

        stepFade (dryMix, dryMixTarget, dryMixStep);
        if (dryMix == 0.0)
            left[n] = (float) wet;
        else if (dryMix < 1.0)
            left[n] = (float) ((L - wet) * dryMix + wet);
    }
}
