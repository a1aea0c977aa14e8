/*
 * An equaliser engine that splits stereo input into mid and side, filters each with its own
 * EqCascade, and crossfades the result against the dry input. process walks each block in runs
 * that end at the cascades' 32-sample sub-block starts, advancing both cascades at each start,
 * with side borrowing mid's designs. Each run goes to a pipeline kernel when it accepts the run,
 * else to DualCascade or the scalar per-sample loops. dryMix is state shared by all these paths:
 * each run steps it toward dryMixTarget, and the pipelined path copies it back from the job.
 */
#include "processor/EqEngine.h"

#include "processor/DualCascade.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace
{
constexpr double zeroGains[numBands] {};

// A settled wet or dry run skips the per-sample fade arithmetic.
using Fade = PipelineFade;

// Wet only when settled at 0 and dry when settled at 1 or above; anything else is moving, so the
// per-sample blend runs. For example, dryMix 0.5 with target 0.5 settles nowhere and stays moving.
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
    // For Fade::dry the filter still runs on every sample so the cascade state keeps evolving, but
    // nothing is written and the input passes through.
    for (int n = 0; n < numSamples; ++n)
    {
        const double L = left[n];
        const double R = right[n];
        // Halving keeps the decode a plain sum and difference: L = 1, R = 0 gives m = 0.5, s =
        // 0.5, then wetL = 1 and wetR = 0.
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
            // After the step, 0 writes pure wet, below 1 blends, and 1 or more leaves the input
            // sample as it was.
            if (dryMix == 0.0)
            {
                left[n] = (float) wetL;
                right[n] = (float) wetR;
            }
            else if (dryMix < 1.0)
            {
                // Linear dry/wet blend: L = 1, wetL = 0, dryMix 0.25 gives 0.25.
                left[n] = (float) ((L - wetL) * dryMix + wetL);
                right[n] = (float) ((R - wetR) * dryMix + wetR);
            }
        }
    }
}

template <typename Filter>
void stereoRun (float* left, float* right, int numSamples, double& dryMix, double target, double step, Filter&& filter) noexcept
{
    // The fade case is chosen once per run, so a settled run loops with no per-sample check.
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
    // A full crossfade takes crossfadeSeconds x sampleRate samples; the floor of one sample keeps
    // the step at most 1 and avoids dividing by zero.
    dryMixStep = 1.0 / std::max (crossfadeSeconds * sampleRate, 1.0);
    setEngineTargets (gains, mode);
    dryMixTarget = bypassed ? 1.0 : 0.0;
    // Targets are already set, so reset jumps the gains to them with no ramp; the advance calls
    // below then set active from those gains.
    mid.reset();
    side.reset();
    // Starting at the target means no fade plays right after prepare.
    dryMix = dryMixTarget;
    subBlockPhase = 0;
    mid.advance();
    side.advance();
}

void EqEngine::setEngineTargets (const double gains[numBands], int mode) noexcept
{
    // Mid takes the gains in mono or when mode is not 2, side only in stereo with mode not 1; the
    // other gets zero gains. For example, stereo with mode 1 filters mid alone.
    const bool midGets = ! stereo || mode != 2;
    const bool sideGets = stereo && mode != 1;
    mid.setTargets (midGets ? gains : zeroGains);
    side.setTargets (sideGets ? gains : zeroGains);
}

bool EqEngine::useVariant (SimdVariant variant) noexcept
{
    // An unsupported variant leaves the current pipeline in place.
    if (! simdVariantSupported (variant))
        return false;
    pipeline = pipelineFor (variant);
    return true;
}

namespace
{
bool allFinite (const float* x, int numSamples) noexcept
{
    // An exponent of all ones carries into the sign bit; the loop vectorises on plain SSE2.
    std::uint32_t carried = 0;
    for (int n = 0; n < numSamples; ++n)
    {
        std::uint32_t bits;
        std::memcpy (&bits, x + n, sizeof bits);
        // Masking off the sign first means adding one to the exponent field carries into bit 31
        // only for an all-ones exponent, that is infinity or NaN.
        carried |= (bits & 0x7f800000u) + 0x00800000u;
    }
    return (carried & 0x80000000u) == 0;
}

// True when the cascade's coming sub-block steps would change nothing: no ramp, and either a
// gain that keeps it active or no work at all (an inactive cascade's state is all zero). Its
// state must stay finite too, or a step would clear it.
bool holdsSteady (const EqCascade& c) noexcept
{
    if (c.rampStepsLeft > 0)
        return false;
    if (! c.active)
        return true;
    // An active cascade with every gain at zero holds only decaying state that a step could switch
    // off, so that case returns false.
    bool gain = false;
    for (const double g : c.gainDb)
        gain = gain || g != 0.0;
    for (const auto& st : c.state)
        if (! std::isfinite (st.s1) || ! std::isfinite (st.s2))
            return false;
    return gain;
}
} // namespace

void EqEngine::process (float* left, float* right, int numSamples) noexcept
{
    // With nothing to filter and no fade moving, the output is the input; the phase restarts so
    // the next busy block begins with an advance.
    if (! mid.active && ! side.active && dryMix == dryMixTarget)
    {
        subBlockPhase = 0;
        return;
    }

    // Within a sub-block nothing but the fade changes, so each run up to the next sub-block start
    // is processed with one fixed choice of cascades. When the coming sub-block starts would
    // change nothing (settled gains, finite input), the rest of the block is one run.
    for (int done = 0; done < numSamples;)
    {
        if (subBlockPhase == 0)
        {
            mid.advance();
            // Side advances after mid, so mid's fresh designs are the ones it can borrow.
            side.advance (&mid);
        }

        const int rest = numSamples - done;
        // A run stops at the next sub-block start: phase 20 with 100 samples left gives a run of
        // 12.
        int run = std::min (EqCascade::subBlockLength - subBlockPhase, rest);
        if (run < rest && holdsSteady (mid) && holdsSteady (side) && allFinite (left + done, rest)
            && (right == nullptr || allFinite (right + done, rest)))
            run = rest;

        if (right != nullptr)
            processStereoRun (left + done, right + done, run);
        else
            processMonoRun (left + done, run);

        done += run;
        // The 64-bit sum keeps phase plus a whole extended block from overflowing; 20 + 12 wraps
        // to 0.
        subBlockPhase = (int) ((subBlockPhase + (std::int64_t) run) % EqCascade::subBlockLength);
    }
}

bool EqEngine::runPipelined (PipelineFeed feed, EqCascade& first, float* left, float* right, int numSamples) noexcept
{
    // Runs shorter than the kernel accepts are refused, and the caller falls back to the loops
    // below.
    if (numSamples < pipeline.shortestRun)
        return false;
    PipelineJob job;
    job.first = &first;
    job.second = &side;
    job.left = left;
    job.right = right;
    job.numSamples = numSamples;
    job.feed = feed;
    job.fade = fadeFor (dryMix, dryMixTarget);
    job.dryMix = dryMix;
    job.dryMixTarget = dryMixTarget;
    job.dryMixStep = dryMixStep;
    pipeline.run (job);
    // The kernel steps the fade, so its final dryMix must come back here.
    dryMix = job.dryMix;
    return true;
}

void EqEngine::processStereoRun (float* left, float* right, int numSamples) noexcept
{
    if (mid.active && side.active && runPipelined (PipelineFeed::both, mid, left, right, numSamples))
        return;
    if (mid.active && ! side.active && runPipelined (PipelineFeed::midOnly, mid, left, right, numSamples))
        return;
    if (side.active && ! mid.active && runPipelined (PipelineFeed::sideOnly, side, left, right, numSamples))
        return;

    // Packing the two cascades into registers and back costs more than one sample saves.
    if (mid.active && side.active && numSamples > 1)
    {
        DualCascade dual (mid, side);
        // A settled wet run takes the fused loop with encode and decode kept in registers;
        // otherwise each sample goes through the fade logic.
        if (fadeFor (dryMix, dryMixTarget) == Fade::wet)
            dual.processWet (left, right, numSamples);
        else
            stereoRun (left, right, numSamples, dryMix, dryMixTarget, dryMixStep, [&dual] (double& m, double& s) {
                alignas (16) double out[2];
                _mm_store_pd (out, dual.process (_mm_set_pd (s, m)));
                m = out[0];
                s = out[1];
            });
        // DualCascade filters its own copy of the state, so the result is written back to the
        // cascades.
        dual.store (mid, side);
    }
    else if (mid.active && side.active)
        stereoRun (left, right, numSamples, dryMix, dryMixTarget, dryMixStep, [this] (double& m, double& s) {
            m = mid.processSample (m);
            s = side.processSample (s);
        });
    else if (mid.active)
        stereoRun (left, right, numSamples, dryMix, dryMixTarget, dryMixStep, [this] (double& m, double&) { m = mid.processSample (m); });
    else if (side.active)
        stereoRun (left, right, numSamples, dryMix, dryMixTarget, dryMixStep, [this] (double&, double& s) { s = side.processSample (s); });
    else
        stereoRun (left, right, numSamples, dryMix, dryMixTarget, dryMixStep, [] (double&, double&) {});
}

void EqEngine::processMonoRun (float* left, int numSamples) noexcept
{
    if (mid.active && runPipelined (PipelineFeed::mono, mid, left, nullptr, numSamples))
        return;

    const bool filter = mid.active;
    for (int n = 0; n < numSamples; ++n)
    {
        const double L = left[n];
        const double wet = filter ? mid.processSample (L) : L;

        // The fade steps even when the cascade is inactive, so bypass changes still crossfade.
        stepFade (dryMix, dryMixTarget, dryMixStep);
        if (dryMix == 0.0)
            left[n] = (float) wet;
        else if (dryMix < 1.0)
            left[n] = (float) ((L - wet) * dryMix + wet);
    }
}
