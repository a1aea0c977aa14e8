#include "processor/EqEngine.h"

#include "processor/DualCascade.h"

#include <algorithm>
#include <emmintrin.h>

namespace
{
constexpr double zeroGains[numBands] {};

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
            dual.processWet (left, right, numSamples);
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
