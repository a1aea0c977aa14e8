#pragma once

#include "processor/FilterDesign.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <functional>

// What moves on the pictured face, as plain functions of their inputs: the editor's 60 Hz tick,
// run from the display's vertical blanks, feeds them the processor's clock and level and repaints the regions they report as moved.
namespace kelvaroui
{
inline constexpr int animationHz = 60;
inline constexpr float tickSeconds = 1.0f / (float) animationHz;
inline constexpr double tickMs = 1000.0 / animationHz;
// A 20 Hz display runs three ticks a blank, up to five when its blanks jitter; more is a stall.
inline constexpr int maxTicksPerVBlank = 6;

inline constexpr double reelJumpLimitSeconds = 2.0;

inline constexpr float glowFloorDb = -60.0f;
inline constexpr float glowRangeDb = 48.0f;
inline constexpr float glowSmoothing = 0.25f;
inline constexpr float glowRepaintThreshold = 0.002f;

inline constexpr float pointerStiffness = 900.0f;
inline constexpr float pointerDampingRatio = 1.1f;
inline constexpr float pointerSnapDegrees = 0.01f;
inline constexpr float pointerSnapVelocity = 0.05f;
inline constexpr float pointerWobbleDegrees = 7.0f;

inline constexpr double ejectSeconds = 1.2;
inline constexpr double ejectLockMs = 5000.0;
inline constexpr double ejectPressedSeconds = 0.18;

inline constexpr double curveSampleRate = 48000.0;
inline constexpr int curvePoints = 240;
inline constexpr double curveSpanDb = 6.0;
inline constexpr float curveInset = 3.0f;

/** Milliseconds on a clock that never runs backwards. The face reads all its time through one, so
    that a test can step it. */
using FaceClock = std::function<double()>;

/** The real one: the system's high-resolution millisecond counter. */
[[nodiscard]] double systemMilliseconds() noexcept;

/** The 60 Hz tick's place against the display's vertical blanks. */
struct TickPhase
{
    double nextMs = 0.0; // when the next tick falls due, on the face's clock
    bool started = false;
};

/** How many ticks to run at a vertical blank at nowMs; the phase moves on by one tick period for
    each. A tick runs at the blank nearest its time (up to half a period early), so a 60 Hz display
    runs one per blank however its blanks jitter, and a faster one leaves some blanks without.
    The first blank runs one and sets the phase. A stall (more than maxTicksPerVBlank due: the
    window hidden, the machine busy) or a clock behind the phase (a new clock) runs one and starts
    the phase again from now, instead of a burst of catch-up ticks. */
[[nodiscard]] int ticksDue (TickPhase& phase, double nowMs) noexcept;

/** x clamped to 0..1, then eased: (3 - 2x) x^2. */
[[nodiscard]] float smoothStep (float x) noexcept;

/** The tray's vertical displacement, in units of its full travel, at a time after the accepted
    eject click: it rises, shakes at 13 Hz, falls back, dips once below rest and settles by 1.15 s. */
[[nodiscard]] float ejectJudder (double seconds) noexcept;

/** The clock that turns the reels: the host's position while it has one, else the running count. */
[[nodiscard]] double playbackClock (bool positionValid, double transportSeconds,
                                    std::int64_t samplesProcessed, double sampleRate) noexcept;

struct ReelState
{
    float reelSeconds = 0.0f;
    double lastClockSeconds = 0.0;
    bool clockSeen = false;
};

/** Follows the clock to its new reading; true when the reels turned. Steps of reelJumpLimitSeconds
    or more (a locate, a loop, a change of clock) are not shown but become the new reference. */
bool stepReels (ReelState& reels, double clockSeconds) noexcept;

/** 0 for silence and -48 dBFS or below, 1 from 0 dBFS up, linear in dB between. */
[[nodiscard]] float glowTarget (float outputLevel) noexcept;

/** Moves the glow a quarter of the way to its target; true when that is worth a repaint. */
bool stepGlow (float& glow, float target) noexcept;

struct PointerState
{
    float angle = 0.0f;    // degrees
    float velocity = 0.0f; // degrees per second
    bool placed = false;
};

/** One tick of the pointer's spring towards target; the first tick only places it. True when the
    pointer moved, including the tick that snaps it onto the target. */
bool stepPointer (PointerState& pointer, float target) noexcept;

/** The pointer's heading: the detent's angle from turns (BOTH, MID, SIDE) for the knob's value,
    tilted by the knob's drag wobble (-1..1). */
[[nodiscard]] float pointerHeading (const std::array<float, 3>& turns, double knobValue, float wobble) noexcept;

/** Frequency of curve point i: 20 Hz to 20 kHz, evenly spaced in log frequency. */
[[nodiscard]] double curveFrequency (int index) noexcept;

/** The six bands at these gains, designed at the curve's fixed rate. */
[[nodiscard]] std::array<BiquadCoefficients, numBands> curveDesigns (const std::array<double, numBands>& gainsDb) noexcept;

/** The level of the six designs in series at a frequency (Hz), in dB. */
[[nodiscard]] double cascadeLevelDb (const std::array<BiquadCoefficients, numBands>& designs, double frequency) noexcept;

/** The response curve for these gains across the window rectangle (design pixels): +-curveSpanDb
    from the middle, curveInset inside its edges. */
[[nodiscard]] juce::Path responseCurve (const std::array<double, numBands>& gainsDb, juce::Rectangle<float> window);

/** Repaint regions in design pixels around what the tick moves. Empty rectangles add nothing. */
[[nodiscard]] juce::Rectangle<float> reelsRegion (juce::Rectangle<float> left, juce::Rectangle<float> right) noexcept;
[[nodiscard]] juce::Rectangle<float> windowRegion (juce::Rectangle<float> window) noexcept;
[[nodiscard]] juce::Rectangle<float> pointerRegion (juce::Rectangle<float> pointer) noexcept;
[[nodiscard]] juce::Rectangle<float> ejectRegion (juce::Rectangle<float> tray, juce::Rectangle<float> button) noexcept;

/** A rectangle grown by dx and dy on each side, its size never below 0. */
[[nodiscard]] juce::Rectangle<float> grown (juce::Rectangle<float> r, float dx, float dy) noexcept;
} // namespace kelvaroui
