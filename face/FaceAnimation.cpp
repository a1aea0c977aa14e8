/*
 * Holds the face's motion as small functions: each takes its inputs and, where it keeps state, a
 * struct owned by the caller and passed by reference. ticksDue decides how many 60 Hz ticks a
 * vertical blank runs. The step functions (reels, glow, pointer) advance one tick each and return
 * whether anything visibly moved. The region helpers turn the moved parts' rectangles into grown
 * repaint areas. responseCurve designs the six bands once, then samples their combined level at
 * curvePoints log-spaced frequencies to build a path.
 */
#include "face/FaceAnimation.h"

#include <algorithm>
#include <cmath>

namespace kelvaroui
{
namespace
{
    constexpr float shakeRadiansPerSecond = 81.68141f; // 13 Hz
} // namespace

float smoothStep (float x) noexcept
{
    x = juce::jlimit (0.0f, 1.0f, x);
    // Worked case: x = 0.5 gives (3 - 1) * 0.25 = 0.5; x = 0.25 gives 2.5 * 0.0625 = 0.156.
    return (3.0f - 2.0f * x) * x * x;
}

double systemMilliseconds() noexcept
{
    return juce::Time::getMillisecondCounterHiRes();
}

int ticksDue (TickPhase& phase, double nowMs) noexcept
{
    // How far past the point half a period before the next tick: from -tickMs (just ticked) up.
    const auto late = nowMs - phase.nextMs + 0.5 * tickMs;

    // late in [-tickMs, 0) means the due time is still more than half a period away, so this blank
    // runs nothing.
    if (phase.started && late >= -tickMs && late < 0.0)
        return 0;

    if (phase.started && late >= 0.0 && late < maxTicksPerVBlank * tickMs)
    {
        // Example with tickMs = 16.667: nextMs = 100 and nowMs = 95 give late = 3.33, so one tick
        // runs and nextMs becomes 116.67. A late of 20 would run two.
        const auto due = (int) std::floor (late / tickMs) + 1;
        phase.nextMs += due * tickMs;
        return due;
    }

    // Reached on the first call, on a clock behind the phase (late < -tickMs), and on a stall of
    // six or more periods.
    phase = { nowMs + tickMs, true };
    return 1;
}

float ejectJudder (double seconds) noexcept
{
    const auto t = (float) seconds;

    if (t < 0.08f)
        return 0.0f;
    if (t < 0.32f)
        return smoothStep ((t - 0.08f) / 0.24f);
    // The shake's envelope 1 - 2(t - 0.32) shrinks from 1 at 0.32 s to 0.2 at 0.72 s.
    if (t < 0.72f)
        return 1.0f + 0.22f * std::sin (shakeRadiansPerSecond * t) * (1.0f - 2.0f * (t - 0.32f));
    if (t < 0.95f)
        return 1.0f - smoothStep ((t - 0.72f) / 0.23f);
    // A half sine over 0.2 s, reaching -0.18 at 1.05 s and 0 again at 1.15 s.
    if (t < 1.15f)
        return -0.18f * std::sin ((t - 0.95f) * juce::MathConstants<float>::pi / 0.2f);
    return 0.0f;
}

double playbackClock (bool positionValid, double transportSeconds, std::int64_t samplesProcessed, double sampleRate) noexcept
{
    if (positionValid)
        return transportSeconds;

    // The max keeps a zero rate from dividing by zero.
    return (double) samplesProcessed / std::max (sampleRate, 1.0);
}

bool stepReels (ReelState& reels, double clockSeconds) noexcept
{
    auto moved = false;

    if (reels.clockSeen)
    {
        const auto d = clockSeconds - reels.lastClockSeconds;

        // An unchanged clock is not a move, so a stopped transport asks for no repaint.
        if (d != 0.0 && std::abs (d) < reelJumpLimitSeconds)
        {
            reels.reelSeconds += (float) d;
            moved = true;
        }
    }

    // Updated even after a skipped jump, so the next small step is measured from the new reading.
    reels.lastClockSeconds = clockSeconds;
    reels.clockSeen = true;
    return moved;
}

float glowTarget (float outputLevel) noexcept
{
    // Example: 0.01 is -40 dB, giving (-40 + 48) / 48 = 0.167. Silence maps to -60 dB and clamps
    // to 0.
    const auto level = outputLevel > 0.0f ? std::max (20.0f * std::log10 (outputLevel), glowFloorDb) : glowFloorDb;
    return juce::jlimit (0.0f, 1.0f, (level + glowRangeDb) / glowRangeDb);
}

bool stepGlow (float& glow, float target) noexcept
{
    const auto old = glow;
    // Each call closes a quarter of the remaining gap, so the glow approaches its target
    // geometrically. The threshold ends the repaints once those steps become tiny.
    glow = old + (target - old) * glowSmoothing;
    return std::abs (glow - old) > glowRepaintThreshold;
}

bool stepPointer (PointerState& pointer, float target) noexcept
{
    if (! pointer.placed)
    {
        pointer.angle = target;
        pointer.placed = true;
    }

    // Already resting on the target: no integration step and no repaint.
    if (std::abs (target - pointer.angle) <= pointerSnapDegrees && std::abs (pointer.velocity) <= pointerSnapVelocity)
        return false;

    // With stiffness 900 this damping is 30 * 1.1 = 33, slightly over critical, so the pointer
    // settles without overshoot.
    const auto damping = std::sqrt (pointerStiffness) * pointerDampingRatio;
    // The velocity is updated first and the new velocity moves the angle.
    pointer.velocity += ((target - pointer.angle) * pointerStiffness - pointer.velocity * damping) * tickSeconds;
    pointer.angle += pointer.velocity * tickSeconds;

    if (std::abs (target - pointer.angle) <= pointerSnapDegrees && std::abs (pointer.velocity) <= pointerSnapVelocity)
    {
        pointer.angle = target;
        pointer.velocity = 0.0f;
    }

    return true;
}

float pointerHeading (const std::array<float, 3>& turns, double knobValue, float wobble) noexcept
{
    // The knob value rounds to the nearest detent and clamps to 0..2, so 1.4 picks turns[1].
    const auto k = juce::jlimit (0, 2, (int) std::nearbyint (knobValue));
    return wobble * pointerWobbleDegrees + turns[(size_t) k];
}

double curveFrequency (int index) noexcept
{
    const auto p = (float) index / (float) (curvePoints - 1);
    // p = 0 gives 20 Hz, p = 1 gives 20 kHz, and p = 0.5 gives 20 * sqrt(1000) = 632 Hz.
    return std::pow (1000.0, (double) p) * 20.0;
}

std::array<BiquadCoefficients, numBands> curveDesigns (const std::array<double, numBands>& gainsDb) noexcept
{
    std::array<BiquadCoefficients, numBands> designs;

    for (size_t i = 0; i < (size_t) numBands; ++i)
        designs[i] = designMatchedBiquad (bandTable[i].type, bandTable[i].frequency, bandTable[i].q, gainsDb[i], curveSampleRate);

    return designs;
}

double cascadeLevelDb (const std::array<BiquadCoefficients, numBands>& designs, double frequency) noexcept
{
    const auto omega = frequency * juce::MathConstants<double>::twoPi / curveSampleRate;
    const auto c1 = std::cos (omega), s1 = std::sin (omega);
    const auto c2 = std::cos (2.0 * omega), s2 = std::sin (2.0 * omega);
    auto magnitude = 1.0;

    for (const auto& d : designs)
    {
        const auto nr = d.b0 + d.b1 * c1 + d.b2 * c2;
        const auto ni = d.b1 * s1 + d.b2 * s2;
        const auto dr = 1.0 + d.a1 * c1 + d.a2 * c2;
        const auto di = d.a1 * s1 + d.a2 * s2;
        // Each factor is one biquad's squared magnitude at e^(j omega). That is why 10 log10 of
        // the product, not 20, gives dB.
        magnitude *= (nr * nr + ni * ni) / (dr * dr + di * di);
    }

    return 10.0 * std::log10 (magnitude);
}

juce::Path responseCurve (const std::array<double, numBands>& gainsDb, juce::Rectangle<float> window)
{
    const auto designs = curveDesigns (gainsDb);
    const auto x0 = window.getX() + curveInset;
    const auto w = std::max (window.getWidth() - 2.0f * curveInset, 0.0f);
    const auto h = std::max (window.getHeight() - 2.0f * curveInset, 0.0f);
    const auto ym = window.getY() + curveInset + h * 0.5f;

    juce::Path path;
    path.preallocateSpace (3 * curvePoints);

    for (int i = 0; i < curvePoints; ++i)
    {
        const auto p = (float) i / (float) (curvePoints - 1);
        // The level is scaled by curveSpanDb and clamped: +3 dB gives u = 0.5, a quarter of h
        // above the middle. Screen y grows downwards, hence the subtraction.
        const auto u = (float) juce::jlimit (-1.0, 1.0, cascadeLevelDb (designs, curveFrequency (i)) / curveSpanDb);
        const juce::Point<float> point (x0 + w * p, ym - h * u * 0.5f);

        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }

    return path;
}

juce::Rectangle<float> grown (juce::Rectangle<float> r, float dx, float dy) noexcept
{
    return { r.getX() - dx, r.getY() - dy, std::max (r.getWidth() + 2.0f * dx, 0.0f), std::max (r.getHeight() + 2.0f * dy, 0.0f) };
}

juce::Rectangle<float> reelsRegion (juce::Rectangle<float> left, juce::Rectangle<float> right) noexcept
{
    if (left.isEmpty() && right.isEmpty())
        return {};

    const auto both = left.isEmpty() ? right : right.isEmpty() ? left : left.getUnion (right);
    return grown (both, 1.0f, 1.0f);
}

juce::Rectangle<float> windowRegion (juce::Rectangle<float> window) noexcept
{
    return grown (window, 2.0f, 2.0f);
}

juce::Rectangle<float> pointerRegion (juce::Rectangle<float> pointer) noexcept
{
    return grown (pointer, 2.0f, 2.0f);
}

juce::Rectangle<float> ejectRegion (juce::Rectangle<float> tray, juce::Rectangle<float> button) noexcept
{
    const auto trayArea = grown (tray, 2.0f, 6.0f);
    const auto buttonArea = grown (button, 2.0f, 2.0f);

    // Grown empty rectangles are never joined, so an absent part adds no area.
    if (tray.isEmpty() && button.isEmpty())
        return {};
    if (tray.isEmpty())
        return buttonArea;
    if (button.isEmpty())
        return trayArea;
    return trayArea.getUnion (buttonArea);
}
} // namespace kelvaroui
