/*
 * Tests the face's animation and drawing arithmetic as pure functions of state and time, with no
 * component on screen. It covers smoothStep easing, the eject judder timeline, the pointer spring
 * and its detent heading, reel motion from a playback clock, and a tick counter that holds 60 Hz
 * on any display rate. It also covers how the output level maps to a glow, and the EQ response
 * curve's geometry. MeasuredResponse runs a real KelvaroProcessor with sine input, and the curve
 * must agree with it to 0.05 dB at every point in every stereo mode. Last, the repaint regions
 * must grow around moving parts.
 */
#include "face/FaceAnimation.h"
#include "face/FaceLayout.h"
#include "processor/KelvaroProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace kelvaroui;

namespace
{
float decibelsToLevel (float db)
{
    // Amplitude from decibels: −24 dB gives 10^(−1.2), about 0.0631.
    return std::pow (10.0f, db / 20.0f);
}

TEST (FaceAnimation, SmoothStepEasesBetweenItsClampedEnds)
{
    const struct
    {
        float x, expected;
    } cases[] { { -1.0f, 0.0f }, { 0.0f, 0.0f }, { 0.25f, 0.15625f }, { 0.5f, 0.5f }, { 0.75f, 0.84375f }, { 1.0f, 1.0f }, { 7.0f, 1.0f } };

    // Every case matches 3x² − 2x³ on the clamped input: 0.25 gives 0.1875 − 0.03125 = 0.15625,
    // and −1 or 7 clamp to 0 or 1.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (smoothStep (c.x), c.expected) << "x = " << c.x;
}

TEST (FaceAnimation, EjectJudderRisesShakesFallsDipsAndRests)
{
    const struct
    {
        double seconds;
        float expected, tolerance;
    } cases[] {
        { -0.5, 0.0f, 0.0f },     { 0.0, 0.0f, 0.0f },     { 0.0799, 0.0f, 0.0f }, // waits
        { 0.08, 0.0f, 1e-6f },    { 0.20, 0.5f, 1e-5f },   { 0.3199, 1.0f, 1e-3f }, // rises
        { 0.32, 1.1857f, 1e-3f }, { 0.71999, 1.0339f, 1e-3f },                       // shakes, jumps in and out
        { 0.72, 1.0f, 1e-6f },    { 0.835, 0.5f, 1e-5f },  { 0.9499, 0.0f, 1e-3f }, // falls
        { 0.95, 0.0f, 1e-6f },    { 1.05, -0.18f, 1e-5f }, { 1.1499, 0.0f, 1e-3f }, // dips
        { 1.15, 0.0f, 0.0f },     { 1.2, 0.0f, 0.0f },     { 60.0, 0.0f, 0.0f },    // rests
    };

    // Phases: waits until 0.08 s, eases up to 1 by 0.32 (0.5 at the midpoint, 0.20), shakes around
    // 1 until 0.72, eases down to 0 by 0.95 (0.5 at 0.835), dips to −0.18 at 1.05, and rests from
    // 1.15. Zero tolerance marks values that must be exact.
    for (const auto& c : cases)
        EXPECT_NEAR (ejectJudder (c.seconds), c.expected, c.tolerance) << "at " << c.seconds << " s";

    // The shake stays within its falling envelope around full travel.
    for (double t = 0.32; t < 0.72; t += 0.001)
    {
        // The envelope is 0.22 at 0.32 s and narrows linearly to 0.22 × 0.2 = 0.044 at 0.72 s,
        // plus a little slack for rounding.
        const auto envelope = 0.22f * (1.0f - 2.0f * (float) (t - 0.32)) + 1e-5f;
        EXPECT_LE (std::abs (ejectJudder (t) - 1.0f), envelope) << t;
    }
}

TEST (FaceAnimation, PointerSpringOvershootsAndSnapsOntoItsTarget)
{
    const struct
    {
        float target, overshoot;
        int ticks;
    } cases[] { { 37.3f, 39.9f, 26 }, { 73.9f, 79.0f, 27 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        PointerState pointer;
        // The target here is 0, so a placed pointer sits at 0 and the swing below starts from
        // there.
        EXPECT_FALSE (stepPointer (pointer, 0.0f)) << "the first tick places the pointer without motion";
        EXPECT_TRUE (pointer.placed);
        EXPECT_EQ (pointer.angle, 0.0f);

        auto peak = 0.0f;
        auto ticks = 0;

        // Counts the ticks that still move the pointer; the cap of 1000 stops a pointer that never
        // settles from hanging the test.
        while (stepPointer (pointer, c.target) && ticks < 1000)
        {
            ++ticks;
            peak = std::max (peak, pointer.angle);
        }

        EXPECT_EQ (ticks, c.ticks);
        // Peaks about 7% past the target in both cases: 39.9 for 37.3 and 79.0 for 73.9.
        EXPECT_NEAR (peak, c.overshoot, 0.15f);
        // Settling snaps onto the target exactly and zeroes the velocity, so a further step
        // reports no motion.
        EXPECT_EQ (pointer.angle, c.target) << "snapped exactly";
        EXPECT_EQ (pointer.velocity, 0.0f);
        EXPECT_FALSE (stepPointer (pointer, c.target)) << "at rest it stays put";
    }

    // Placing lands on whatever the target is, without a swing.
    PointerState fresh;
    EXPECT_FALSE (stepPointer (fresh, 73.9f));
    EXPECT_EQ (fresh.angle, 73.9f);
}

TEST (FaceAnimation, PointerHeadsForTheDetentTiltedByTheWobble)
{
    const std::array<float, 3> turns { 0.0f, 37.3f, 73.9f };
    const struct
    {
        double knob;
        float wobble, expected;
    } cases[] {
        { 0.0, 0.0f, 0.0f },   { 1.0, 0.0f, 37.3f },  { 2.0, 0.0f, 73.9f },  { 0.5, 0.0f, 0.0f }, // halves go to the even detent
        { 1.5, 0.0f, 73.9f },  { 1.49, 0.0f, 37.3f }, { -1.0, 0.0f, 0.0f },  { 5.0, 0.0f, 73.9f },
        { 1.0, 1.0f, 44.3f },  { 1.0, -1.0f, 30.3f }, { 0.0, -0.5f, -3.5f },
    };

    // The knob rounds to the nearest detent with halves going to the even one (0.5 to 0, 1.5 to 2)
    // and clamps to the three detents (−1 to 0, 5 to 2). In these cases the wobble adds 7 per
    // unit: detent 1 with wobble 1 gives 37.3 + 7 = 44.3.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (pointerHeading (turns, c.knob, c.wobble), c.expected) << c.knob << ", " << c.wobble;
}

TEST (FaceAnimation, ReelsFollowSmallClockStepsEitherWayAndIgnoreJumps)
{
    struct Step
    {
        double clock;
        bool moves;
        float reelSeconds;
    };

    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } cases[] {
        { "plays", { { 5.0, false, 0.0f }, { 5.5, true, 0.5f }, { 6.0, true, 1.0f }, { 6.0, false, 1.0f } } },
        { "rewinds slowly", { { 5.0, false, 0.0f }, { 4.9, true, -0.1f }, { 4.8, true, -0.2f } } },
        { "jumps back 10 s", { { 20.0, false, 0.0f }, { 20.5, true, 0.5f }, { 10.5, false, 0.5f }, { 11.0, true, 1.0f } } },
        { "jumps by the limit", { { 0.0, false, 0.0f }, { 2.0, false, 0.0f }, { 0.0, false, 0.0f }, { 1.999, true, 1.999f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ReelState reels;

        for (const auto& s : c.steps)
        {
            // Steps under 2 s move the reels by the clock's change either way; a larger jump, or
            // exactly 2 s, only re-bases the clock. An unchanged clock reports no motion.
            EXPECT_EQ (stepReels (reels, s.clock), s.moves) << "at " << s.clock;
            EXPECT_NEAR (reels.reelSeconds, s.reelSeconds, 1e-6f);
            EXPECT_TRUE (reels.clockSeen);
            // Every step records the clock, whether or not it moved the reels, so the next step
            // measures from here.
            EXPECT_EQ (reels.lastClockSeconds, s.clock);
        }
    }
}

TEST (FaceAnimation, ClockFallsBackToTheSampleCountWithoutAPosition)
{
    EXPECT_EQ (playbackClock (true, 12.5, 96000, 48000.0), 12.5);
    // Without a host position the clock counts samples: 96000 at 48 kHz is 2.0 s.
    EXPECT_EQ (playbackClock (false, 12.5, 96000, 48000.0), 2.0);
    // A rate of 0 is raised to 1, so 3 samples read as 3 seconds and never divide by zero.
    EXPECT_EQ (playbackClock (false, 12.5, 3, 0.0), 3.0) << "a rate below 1 counts as 1";

    // Losing the position switches clocks; a step of 2 s or more between them is not shown.
    ReelState reels;
    stepReels (reels, playbackClock (true, 12.5, 96000, 48000.0));
    // Switching from 12.5 s to 2.0 s is a 10.5 s jump, so the reels hold still.
    EXPECT_FALSE (stepReels (reels, playbackClock (false, 12.5, 96000, 48000.0)));
    // 800 more samples at 48 kHz is about 0.0167 s, small enough to turn the reels.
    EXPECT_TRUE (stepReels (reels, playbackClock (false, 12.5, 96000 + 800, 48000.0)));
    EXPECT_NEAR (reels.reelSeconds, 800.0f / 48000.0f, 1e-7f);
}

// Ten seconds of a display's vertical blanks, the clock stepped to each: the tick stays 60 Hz,
// keeps time with the blanks (never more than a period off), and comes at most twice a blank.
TEST (FaceAnimation, TicksKeepSixtyHertzOnAnyDisplayRate)
{
    const struct
    {
        const char* name;
        double hz, jitterMs;
        // The range of ticks a single blank may bring, checked over every blank after the first.
        int fewest, most; // ticks at one blank after the first
    } cases[] {
        { "60 Hz", 60.0, 0.0, 1, 1 },
        { "60 Hz, late and early by 6 ms", 60.0, 6.0, 1, 1 },
        { "the framework's 16 ms timer at 60 Hz", 62.5, 0.0, 0, 1 },
        { "100 Hz", 100.0, 0.0, 0, 1 },
        { "100 Hz with jitter", 100.0, 2.0, 0, 1 },
        { "144 Hz", 144.0, 0.0, 0, 1 },
        { "50 Hz", 50.0, 0.0, 1, 2 },
        { "30 Hz", 30.0, 0.0, 2, 2 },
        { "25 Hz", 25.0, 0.0, 2, 3 },
        { "24 Hz, a film rate on a TV output", 24.0, 0.0, 2, 3 },
        { "20 Hz", 20.0, 0.0, 3, 3 },
        { "20 Hz, late and early by 12 ms", 20.0, 12.0, 2, 5 },
    };

    constexpr double startMs = 123456.0;
    constexpr int seconds = 10;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TickPhase phase;
        EXPECT_EQ (ticksDue (phase, startMs), 1) << "the first blank ticks at once";
        int total = 1, fewest = 1000, most = 0;
        // 60 Hz over ten seconds is 600 blanks.
        const auto blanks = (int) (c.hz * seconds);

        for (int i = 1; i <= blanks; ++i)
        {
            // The jitter cycles late, early, on time, each by jitterMs, so the timing never drifts
            // on average.
            const auto jitter = (i % 3 == 0 ? -1.0 : i % 3 == 1 ? 1.0 : 0.0) * c.jitterMs;
            const auto elapsed = 1000.0 * i / c.hz + jitter;
            const auto n = ticksDue (phase, startMs + elapsed);
            total += n;
            fewest = std::min (fewest, n);
            most = std::max (most, n);
            // Ticks after the first, times the tick period, must stay within one period of the
            // real time: the counter neither gains nor loses.
            ASSERT_NEAR ((total - 1) * tickMs, elapsed, tickMs) << "blank " << i;
        }

        EXPECT_EQ (fewest, c.fewest);
        EXPECT_EQ (most, c.most);
        // About 601 in all: 60 ticks a second for ten seconds, plus the first.
        EXPECT_NEAR (total, seconds * animationHz + 1, 1);
    }
}

TEST (FaceAnimation, TicksResynchroniseAfterAStallInsteadOfCatchingUp)
{
    // Times on the tick grid from 5000 ms; fractional periods fall between ticks.
    const auto at = [] (double periods) { return 5000.0 + periods * tickMs; };

    struct Blank
    {
        double ms;
        int ticks;
    };

    const struct
    {
        const char* name;
        std::vector<Blank> blanks;
    } cases[] {
        { "one blank missed", { { at (0), 1 }, { at (1), 1 }, { at (3), 2 }, { at (4), 1 }, { at (5), 1 } } },
        { "a stall of half a second",
          { { at (0), 1 }, { at (1), 1 }, { at (31), 1 }, { at (32), 1 }, { at (33), 1 }, { at (34), 1 } } },
        { "a stall, then blanks between the old ticks' times",
          { { at (0), 1 }, { at (30.5), 1 }, { at (31.5), 1 }, { at (32.5), 1 } } },
        { "two blanks at one time", { { at (0), 1 }, { at (0), 0 }, { at (1), 1 }, { at (1), 0 }, { at (2), 1 } } },
        { "a late blank, then an early one", { { at (0), 1 }, { at (1.45), 1 }, { at (1.55), 1 }, { at (3), 1 } } },
        { "a 20 Hz display, then a blank a quarter of a second late",
          { { at (0), 1 }, { at (3), 3 }, { at (6), 3 }, { at (21), 1 }, { at (24), 3 } } },
        { "a new clock behind the old one", { { at (0), 1 }, { at (1), 1 }, { 0.0, 1 }, { tickMs, 1 }, { 2 * tickMs, 1 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TickPhase phase;
        // A gap of a few periods is made up in one go (three ticks after three periods). Longer
        // gaps give one tick and restart the phase, as does a clock that runs backwards. Repeated
        // times give none.
        for (const auto& b : c.blanks)
            EXPECT_EQ (ticksDue (phase, b.ms), b.ticks) << "at " << b.ms << " ms";
    }
}

TEST (FaceAnimation, GlowTargetsFollowTheOutputLevelInDecibels)
{
    const struct
    {
        float level, expected;
    } cases[] {
        { 0.0f, 0.0f },
        { -0.5f, 0.0f },
        { std::nanf (""), 0.0f },
        { decibelsToLevel (-70.0f), 0.0f },
        { decibelsToLevel (-48.0f), 0.0f },
        { decibelsToLevel (-36.0f), 0.25f },
        { decibelsToLevel (-24.0f), 0.5f },
        { decibelsToLevel (-12.0f), 0.75f },
        { 1.0f, 1.0f },
        { 4.0f, 1.0f },
    };

    // Zero, negative and NaN levels give 0. Between −48 and 0 dB the glow rises linearly, 0.25 per
    // 12 dB, and louder levels clamp at 1.
    for (const auto& c : cases)
        EXPECT_NEAR (glowTarget (c.level), c.expected, 1e-5f) << c.level;
}

TEST (FaceAnimation, GlowApproachesByAQuarterAndStopsRepaintingWhenSettled)
{
    auto glow = 0.0f;
    auto repaints = 0;

    for (int tick = 0; tick < 60; ++tick)
    {
        const auto before = glow;
        const auto repaint = stepGlow (glow, 1.0f);
        // Each step covers a quarter of the remaining distance: from 0, the first step goes to
        // 0.25.
        EXPECT_NEAR (glow - before, (1.0f - before) * 0.25f, 1e-7f);
        // A repaint is requested only while a step still moves the glow by more than 0.002.
        EXPECT_EQ (repaint, glow - before > 0.002f) << "tick " << tick;
        repaints += repaint ? 1 : 0;
    }

    // 0.25 x 0.75^n falls to 0.002 after 17 ticks (a time constant of about 58 ms).
    EXPECT_EQ (repaints, 17);
    EXPECT_NEAR (glow, 1.0f, 1e-6f);

    auto falling = 1.0f;
    EXPECT_TRUE (stepGlow (falling, 0.0f));
    // Falling works the same way: a quarter of the way from 1 toward 0 gives 0.75.
    EXPECT_FLOAT_EQ (falling, 0.75f);
}

//==============================================================================
std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    // Collects the vertices of a path that must be a single polyline: only the first element
    // starts a subpath, and every other element is a straight line.
    std::vector<juce::Point<float>> points;
    juce::Path::Iterator it (path);

    while (it.next())
    {
        EXPECT_TRUE (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo);
        EXPECT_EQ (it.elementType == juce::Path::Iterator::startNewSubPath, points.empty());
        points.emplace_back (it.x1, it.y1);
    }

    return points;
}

// The face's default window rectangle, 289.3 by 23.7 at (95.7, 134.3), used for every curve below.
const auto window = defaultLayoutRect ("window");

// The level a curve point stands for, read back from its height in the window.
double levelAt (juce::Point<float> point)
{
    // The curve is inset 3 px top and bottom, and half the inner height spans 6 dB. With this
    // window, 8.85 px stand for 6 dB, so a point 4.425 px above the middle reads +3 dB.
    const auto h = window.getHeight() - 6.0f;
    const auto middle = window.getY() + 3.0f + h * 0.5f;
    return (double) ((middle - point.y) / (h * 0.5f)) * 6.0;
}

std::array<double, numBands> gainsWith (std::initializer_list<std::pair<int, double>> settings)
{
    // Bands left out stay at 0 dB.
    std::array<double, numBands> gains {};
    for (const auto& [band, db] : settings)
        gains[(size_t) band] = db;
    return gains;
}

TEST (ResponseCurve, SpansTheWindowFromTwentyHertzToTwentyKilohertz)
{
    EXPECT_NEAR (curveFrequency (0), 20.0, 1e-9);
    EXPECT_NEAR (curveFrequency (curvePoints - 1), 20000.0, 1e-6);
    // Points are spaced logarithmically over 240 points: 20 × 1000^(142/239) is about 1212 Hz.
    EXPECT_NEAR (curveFrequency (142), 1212.0, 1.0);

    const auto points = pointsOf (responseCurve ({}, window));
    ASSERT_EQ ((int) points.size(), curvePoints);

    // All faders at 0 dB: a straight line through the middle, 3 pixels inside the window's ends.
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_FLOAT_EQ (points[i].y, window.getCentreY());
        // x steps evenly across the inner width, from 3 px inside the left edge to 3 px inside the
        // right.
        EXPECT_NEAR (points[i].x, window.getX() + 3.0f + (window.getWidth() - 6.0f) * (float) i / 239.0f, 1e-4f);
    }
    EXPECT_FLOAT_EQ (points.front().x, window.getX() + 3.0f);
    EXPECT_FLOAT_EQ (points.back().x, window.getRight() - 3.0f);
}

TEST (ResponseCurve, PeaksWhereTheBandsAddUp)
{
    const struct
    {
        const char* name;
        std::array<double, numBands> gains;
        int peakIndex; // -1: anywhere
        double peakLow, peakHigh;
    } cases[] {
        { "all six at +3 dB", gainsWith ({ { 0, 3 }, { 1, 3 }, { 2, 3 }, { 3, 3 }, { 4, 3 }, { 5, 3 } }), -1, 5.1, 5.3 },
        { "Voice alone at +3 dB", gainsWith ({ { 3, 3 } }), 142, 2.9, 3.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto points = pointsOf (responseCurve (c.gains, window));
        ASSERT_EQ ((int) points.size(), curvePoints);

        // Screen y grows downward, so the smallest y is the highest level.
        const auto top = std::min_element (points.begin(), points.end(), [] (auto a, auto b) { return a.y < b.y; });
        const auto peak = levelAt (*top);
        // Six bands at +3 dB overlap to a peak near 5.2 dB, not 18; the Voice band alone peaks
        // just under 3 dB at point 142.
        EXPECT_GT (peak, c.peakLow);
        EXPECT_LT (peak, c.peakHigh);
        EXPECT_GT (top->y, window.getY() + 3.0f) << "inside the +6 dB top";

        if (c.peakIndex >= 0)
        {
            EXPECT_EQ (top - points.begin(), c.peakIndex);
        }
    }

    // Beyond the span the curve stays on the window's inner edge.
    const auto points = pointsOf (responseCurve (gainsWith ({ { 0, 30 }, { 5, -30 } }), window));
    // With +30 dB at the bottom band and −30 dB at the top one, the ends clamp to the inner top
    // and bottom edges.
    EXPECT_FLOAT_EQ (points.front().y, window.getY() + 3.0f);
    EXPECT_FLOAT_EQ (points.back().y, window.getBottom() - 3.0f);

    // A window too small for its inset collapses the curve onto its corner instead of turning it over.
    const auto tiny = pointsOf (responseCurve (gainsWith ({ { 3, 3 } }), { 10.0f, 20.0f, 4.0f, 5.0f }));
    // A 4 by 5 window leaves a negative inner size after the 3 px inset, so every point lands at
    // (10 + 3, 20 + 3).
    for (const auto& p : tiny)
        EXPECT_EQ (p, juce::Point<float> (13.0f, 23.0f));
}

//==============================================================================
// The curve against the sound: a sine through the processor at 48 kHz, in the part of the stereo
// image that the mode equalises, measured once the gains and filters have settled.
class MeasuredResponse
{
public:
    // The gains and the stereo mode are set before prepareToPlay, so processing starts from these
    // settings.
    MeasuredResponse (const std::array<double, numBands>& gains, int stereoMode)
        : mode (stereoMode)
    {
        for (size_t i = 0; i < (size_t) numBands; ++i)
            set (bandParameterIds[i], (float) gains[i]);
        set ("stereo", (float) stereoMode);
        processor.prepareToPlay (rate, blockSize);
    }

    /** The output's level relative to the input at a frequency, in dB, from a least-squares fit of
        a sine and a cosine over the last part of the run. */
    double levelDb (double frequency)
    {
        // 0.2 s at 48 kHz to settle, then 0.2 s measured, in blocks of 480 samples (10 ms).
        constexpr int settle = 9600, measure = 9600;
        constexpr double amplitude = 0.25;
        const auto omega = 2.0 * juce::MathConstants<double>::pi * frequency / rate;

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;

        for (int start = 0; start < settle + measure; start += blockSize)
        {
            for (int n = 0; n < blockSize; ++n)
            {
                const auto x = (float) (amplitude * std::sin (omega * (start + n) + phase));
                buffer.setSample (0, n, x);
                // Mode 2 feeds opposite channels, a pure side signal; the other modes feed
                // identical channels, a pure mid signal. Either way, only the part the mode
                // equalises is present.
                buffer.setSample (1, n, mode == 2 ? -x : x);
            }

            processor.processBlock (buffer, midi);

            // Only the left output is fitted, and only blocks after the settling time.
            for (int n = 0; n < blockSize && start >= settle; ++n)
            {
                const auto s = std::sin (omega * (start + n) + phase), c = std::cos (omega * (start + n) + phase);
                const auto y = (double) buffer.getSample (0, n);
                ss += s * s, cc += c * c, sc += s * c, ys += y * s, yc += y * c;
            }
        }

        // Carries the phase on so the next frequency's sine starts where this one ended, without a
        // jump in the input.
        phase += omega * (settle + measure);
        const auto det = ss * cc - sc * sc;
        // Solves the 2×2 normal equations for y ≈ a·sin + b·cos; the amplitude is hypot(a, b), and
        // its ratio to the input's 0.25 gives the dB.
        const auto a = (ys * cc - yc * sc) / det;
        const auto b = (yc * ss - ys * sc) / det;
        return 20.0 * std::log10 (std::hypot (a, b) / amplitude);
    }

private:
    void set (const char* id, float value)
    {
        auto* p = processor.apvts.getParameter (id);
        // Parameters take normalised values, so the real dB or mode number is converted first.
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 480;
    KelvaroProcessor processor;
    int mode;
    // Shared by successive levelDb calls, so one processor keeps running from frequency to
    // frequency.
    double phase = 0.0;
};

TEST (ResponseCurve, MatchesTheEnginesMeasuredResponseInEveryStereoMode)
{
    const struct
    {
        const char* name;
        std::array<double, numBands> gains;
    } settings[] {
        { "flat", {} },
        { "all up", gainsWith ({ { 0, 3 }, { 1, 3 }, { 2, 3 }, { 3, 3 }, { 4, 3 }, { 5, 3 } }) },
        { "smile", gainsWith ({ { 0, 2.5 }, { 1, -1.0 }, { 2, -3.0 }, { 3, -0.5 }, { 4, 1.75 }, { 5, 3.0 } }) },
        { "voice only", gainsWith ({ { 3, 3 } }) },
        { "tilt down", gainsWith ({ { 0, 3 }, { 1, 1.8 }, { 2, 0.6 }, { 3, -0.6 }, { 4, -1.8 }, { 5, -3 } }) },
    };
    const char* const modes[] { "Both", "Mid", "Side" };

    for (const auto& setting : settings)
    {
        const auto points = pointsOf (responseCurve (setting.gains, window));
        ASSERT_EQ ((int) points.size(), curvePoints);

        for (int mode = 0; mode < 3; ++mode)
        {
            SCOPED_TRACE (juce::String (setting.name) + " in " + modes[mode]);
            // A fresh processor for each mode and setting, so no filter state carries over between
            // combinations.
            MeasuredResponse engine (setting.gains, mode);
            auto worst = 0.0;

            for (int i = 0; i < curvePoints; ++i)
            {
                const auto measured = engine.levelDb (curveFrequency (i));
                // Every one of the 240 curve points must agree within 0.05 dB of the measured
                // level at its frequency.
                EXPECT_NEAR (levelAt (points[(size_t) i]), measured, 0.05) << "point " << i << " at " << curveFrequency (i) << " Hz";
                worst = std::max (worst, std::abs (levelAt (points[(size_t) i]) - measured));
            }

            // Records the worst gap per setting and mode as a property in the test's output.
            RecordProperty ((juce::String (setting.name) + "_" + modes[mode]).toStdString(), juce::String (worst, 4).toStdString());
        }
    }
}

//==============================================================================
TEST (RepaintRegions, GrowAroundWhatMoves)
{
    using R = juce::Rectangle<float>;
    // The same rectangles as the layout's reels, tray and eject button.
    const R left (281.9f, 1.1f, 17.8f, 17.8f), right (357.2f, 1.5f, 17.8f, 17.8f);
    const R tray (115.7f, 380.5f, 311.6f, 19.3f), button (442.9f, 376.8f, 50.4f, 25.2f);

    const struct
    {
        const char* name;
        // The expected rectangle's four slots hold left, top, right and bottom, which is why
        // getRight is checked against getWidth below.
        R region, expected; // expected as left, top, right, bottom
    } cases[] {
        { "reels", reelsRegion (left, right), { 280.9f, 0.1f, 376.0f, 20.3f } },
        { "left reel alone", reelsRegion (left, {}), { 280.9f, 0.1f, 300.7f, 19.9f } },
        { "right reel alone", reelsRegion ({}, right), { 356.2f, 0.5f, 376.0f, 20.3f } },
        { "no reels", reelsRegion ({}, {}), {} },
        { "window", windowRegion ({ 95.7f, 134.3f, 289.3f, 23.7f }), { 93.7f, 132.3f, 387.0f, 160.0f } },
        { "pointer", pointerRegion ({ 409.7f, 176.2f, 87.5f, 87.5f }), { 407.7f, 174.2f, 499.2f, 265.7f } },
        { "eject", ejectRegion (tray, button), { 113.7f, 374.5f, 495.3f, 405.8f } },
        { "tray alone", ejectRegion (tray, {}), { 113.7f, 374.5f, 429.3f, 405.8f } },
        { "button alone", ejectRegion ({}, button), { 440.9f, 374.8f, 495.3f, 404.0f } },
        { "no eject", ejectRegion ({}, {}), {} },
        { "shrunk past nothing", grown ({ 5.0f, 5.0f, 1.0f, 1.0f }, -2.0f, -2.0f), { 7.0f, 7.0f, 7.0f, 7.0f } },
    };

    // Reels grow by 1 px on each side (281.9 becomes 280.9, and the right edge 299.7 becomes
    // 300.7); the window, pointer and eject regions grow by 2 px. An empty part drops out of the
    // union, and two empty parts give an empty region.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (c.region.getX(), c.expected.getX(), 1e-4f);
        EXPECT_NEAR (c.region.getY(), c.expected.getY(), 1e-4f);
        EXPECT_NEAR (c.region.getRight(), c.expected.getWidth(), 1e-4f);
        EXPECT_NEAR (c.region.getBottom(), c.expected.getHeight(), 1e-4f);
        EXPECT_GE (c.region.getWidth(), 0.0f);
        // Shrinking a 1 px square by 2 on each side leaves zero size at (7, 7), never a negative
        // size.
        EXPECT_GE (c.region.getHeight(), 0.0f);
    }
}
} // namespace
