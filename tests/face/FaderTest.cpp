#include "ControlTestSupport.h"

#include "face/Fader.h"
#include "kit/Palette.h"

#include <cmath>

namespace
{
using kelvarotest::colourDistance;
using kelvarotest::Mouse;
using kelvarotest::ParameterLog;

// A 60 by 200 fader: the framework insets its track by min(12, width / 2) at each end, so the
// track runs from y = 12 (+3 dB) to y = 188 (-3 dB).
constexpr float trackTop = 12.0f;
constexpr float trackLength = 176.0f;
constexpr float cx = 30.0f;

float heightOf (double dB)
{
    return trackTop + (float) ((3.0 - dB) / 6.0) * trackLength;
}

double dBAt (float y)
{
    return 3.0 - 6.0 * (double) ((y - trackTop) / trackLength);
}

// Each tick closes this share of the distance left: a 90 ms time constant at 60 ticks a second.
const double glideShare = 1.0 - std::exp (-1.0 / (60.0 * 0.09));

struct FaderRig
{
    KelvaroProcessor processor;
    juce::RangedAudioParameter& param { kelvarotest::parameter (processor, "weight") };
    kelvaroui::Fader fader { processor.apvts, "weight", "Weight", "The low shelf at 40 Hz." };
    ParameterLog log { param };
    Mouse mouse { fader };

    explicit FaderRig (float startDb = 0.0f, int height = 200)
    {
        fader.setBounds (0, 0, 60, height);
        kelvarotest::hostSets (param, startDb);
        log.clear();
    }

    /** Runs the glide to its end, as its timer would; the number of ticks. */
    int glide (int limit = 1000)
    {
        int ticks = 0;
        while (fader.isTimerRunning() && ticks < limit)
        {
            fader.timerCallback();
            ++ticks;
        }
        return ticks;
    }

    [[nodiscard]] float value() const { return param.convertFrom0to1 (param.getValue()); }
};

//==============================================================================
TEST (Fader, IsAVerticalSliderBoundToItsBand)
{
    FaderRig rig (1.5f);
    EXPECT_EQ (rig.fader.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (rig.fader.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_DOUBLE_EQ (rig.fader.getMinimum(), -3.0);
    EXPECT_DOUBLE_EQ (rig.fader.getMaximum(), 3.0);
    EXPECT_DOUBLE_EQ (rig.fader.getValue(), 1.5);
    EXPECT_EQ (rig.fader.getTextFromValue (1.5), "+1.50 dB");
    EXPECT_FLOAT_EQ (rig.fader.getPositionOfValue (1.5), heightOf (1.5));
    EXPECT_FLOAT_EQ (rig.fader.grabRadius, 9.0f);
    EXPECT_FALSE (rig.fader.artMode);

    // A host change moves the slider; the constructor's value hook repaints and can be chained.
    int calls = 0;
    auto repaint = rig.fader.onValueChange;
    ASSERT_NE (repaint, nullptr);
    rig.fader.onValueChange = [&] { repaint(); ++calls; };
    kelvarotest::hostSets (rig.param, -2.0f);
    EXPECT_DOUBLE_EQ (rig.fader.getValue(), -2.0);
    EXPECT_EQ (calls, 1);

    // Wheel steps go straight to the value, without a glide.
    rig.mouse.wheel (cx, 50.0f, 0.25f);
    EXPECT_GT (rig.fader.getValue(), -2.0);
    EXPECT_FALSE (rig.fader.isTimerRunning());
}

TEST (Fader, AccessibleTexts)
{
    FaderRig rig;
    kelvarotest::expectAccessibleTexts (rig.fader, "Weight", "The low shelf at 40 Hz.",
                                        "Double-click for zero; Ctrl-drag for fine moves.");
}

TEST (Fader, UnknownParameterLeavesAPlainSlider)
{
    KelvaroProcessor processor;
    kelvaroui::Fader fader (processor.apvts, "nothing", "None", "");
    fader.setBounds (0, 0, 60, 200);
    EXPECT_DOUBLE_EQ (fader.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (fader.getMaximum(), 10.0);

    Mouse mouse (fader);
    mouse.press (cx, 188.0f);
    mouse.release (cx, 188.0f);
    while (fader.isTimerRunning())
        fader.timerCallback();
    EXPECT_DOUBLE_EQ (fader.getValue(), 0.0);
}

//==============================================================================
TEST (Fader, PressCatchesTheCapOrStartsAGlide)
{
    struct Case
    {
        const char* what;
        float startDb;
        float y;
        int mods;
        const char* afterPress; // what the host saw at the press
        const char* afterRelease;
        float valueAfterPress;
        bool glides;
    };

    const auto at0 = heightOf (0.0);
    const auto left = Mouse::left;
    const Case cases[] = {
        { "on the cap's lower grab edge", 0.0f, at0 + 9.0f, left, "B", "BE", 0.0f, false },
        { "on the cap's upper grab edge", 0.0f, at0 - 9.0f, left, "B", "BE", 0.0f, false },
        { "just below the grab edge", 0.0f, at0 + 9.25f, left, "B", "BE", 0.0f, true },
        { "far above the cap", 1.0f, heightOf (2.5), left, "B", "BE", 1.0f, true },
        { "with the right button, off the cap", 1.0f, heightOf (-2.0), Mouse::right, "B", "BE", 1.0f, true },
        { "with Ctrl, off the cap", 1.0f, heightOf (-2.0), left | Mouse::ctrl, "B", "BE", 1.0f, false },
        { "with Ctrl and Alt, off the cap", 1.0f, heightOf (-2.0), left | Mouse::ctrl | Mouse::alt, "B", "BE", 1.0f, false },
        { "with Alt alone: back to 0 as one gesture", 2.0f, heightOf (-2.0), left | Mouse::alt, "BVE", "BVE", 0.0f, false },
        { "with Alt alone on the cap", 2.0f, heightOf (2.0), left | Mouse::alt, "BVE", "BVE", 0.0f, false },
        { "on a cap inside the dead zone: snapped to 0", 0.05f, heightOf (0.05), left, "BV", "BVE", 0.0f, false },
        { "with Ctrl on a cap inside the dead zone", 0.05f, heightOf (0.05), left | Mouse::ctrl, "B", "BE", 0.05f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FaderRig rig (c.startDb);
        rig.mouse.press (cx, c.y, c.mods);

        EXPECT_EQ (rig.log.shape(), c.afterPress);
        EXPECT_NEAR (rig.value(), c.valueAfterPress, 1e-6);
        EXPECT_EQ (rig.fader.isTimerRunning(), c.glides);

        rig.mouse.release (cx, c.y);
        EXPECT_EQ (rig.log.shape(), c.afterRelease);
        EXPECT_EQ (rig.fader.isTimerRunning(), c.glides);

        // Where a glide started, it runs on after the release to the value under the press.
        rig.glide();
        EXPECT_NEAR (rig.value(), c.glides ? dBAt (c.y) : c.valueAfterPress, 1e-4);
    }
}

TEST (Fader, GlideClosesAFixedShareEachTickAndLandsExactly)
{
    FaderRig rig (1.0f);
    const auto target = heightOf (-1.0);
    rig.mouse.press (cx, target); // two dB below the cap
    EXPECT_EQ (rig.log.shape(), "B");
    EXPECT_FLOAT_EQ (rig.value(), 1.0f);
    ASSERT_TRUE (rig.fader.isTimerRunning());

    const auto goal = rig.param.convertFrom0to1 (rig.param.convertTo0to1 ((float) dBAt (target)));
    double previous = rig.fader.getValue();
    int ticks = 0;
    int expectedTicks = 0;
    for (double left = 2.0; left >= 0.002; left *= 1.0 - glideShare)
        ++expectedTicks;

    while (rig.fader.isTimerRunning() && ticks < 200)
    {
        rig.fader.timerCallback();
        ++ticks;
        const double now = rig.fader.getValue();
        if (rig.fader.isTimerRunning())
        {
            // Not yet landed: the tick closed 16.9% of what was left (up to the parameter's single
            // precision), and more than 0.002 remains.
            EXPECT_NEAR (now, previous + glideShare * (goal - previous), 1e-6) << "tick " << ticks;
            EXPECT_GE (std::abs (now - goal), 0.002 * (1.0 - glideShare) - 1e-6);
        }
        previous = now;
    }

    EXPECT_EQ (ticks, expectedTicks);
    EXPECT_FLOAT_EQ (rig.value(), goal);
    EXPECT_EQ (rig.log.shape(), "B" + std::string ((size_t) ticks, 'V'));

    // The whole glide ran while the button was down, so inside the press's gesture.
    rig.mouse.release (cx, target);
    EXPECT_EQ (rig.log.shape(), "B" + std::string ((size_t) ticks, 'V') + "E");
}

TEST (Fader, ReleaseInMidGlideLetsTheGlideFinishOutsideTheGesture)
{
    FaderRig rig (2.0f);
    const auto y = heightOf (-2.0);
    rig.mouse.press (cx, y);
    for (int i = 0; i < 5; ++i)
        rig.fader.timerCallback();
    rig.mouse.release (cx, y);

    EXPECT_EQ (rig.log.shape(), "BVVVVVE");
    EXPECT_TRUE (rig.fader.isTimerRunning());
    rig.log.clear();

    const auto ticks = rig.glide();
    EXPECT_GT (ticks, 20);
    EXPECT_EQ (rig.log.shape(), std::string ((size_t) ticks, 'V'));
    EXPECT_NEAR (rig.value(), dBAt (y), 1e-4);
}

TEST (Fader, EachTickStartsFromThePresentValue)
{
    FaderRig rig (0.0f);
    rig.mouse.press (cx, heightOf (-3.0));
    rig.mouse.release (cx, heightOf (-3.0));
    rig.fader.timerCallback();

    // The host moves the value in mid-glide; the next tick starts there and still pulls to -3.
    kelvarotest::hostSets (rig.param, 2.0f);
    rig.fader.timerCallback();
    EXPECT_NEAR (rig.fader.getValue(), 2.0 - glideShare * 5.0, 1e-5);
    rig.glide();
    EXPECT_FLOAT_EQ (rig.value(), -3.0f);
}

TEST (Fader, GlideTargetsInsideTheDeadZoneAreZero)
{
    // Three pixels of track around 0 snap to 0; a track shorter than 20 pixels counts as 20.
    struct Case
    {
        int height;
        float pixelsBelowZero;
        double landsOn;
    };

    const Case cases[] = {
        { 200, 2.9f, 0.0 },
        { 200, 3.1f, -6.0 * 3.1 / 176.0 },
        { 200, -2.9f, 0.0 },
        { 200, -3.1f, 6.0 * 3.1 / 176.0 },
        { 40, 2.0f, 0.0 },    // track 16, counted as 20: 0.9 dB each way, 2.4 pixels here
        { 40, 2.5f, -6.0 * 2.5 / 16.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "height " << c.height << ", " << c.pixelsBelowZero << " px below 0");
        FaderRig rig (2.5f, c.height);
        rig.fader.grabRadius = 1.0f; // so that each press lies off the cap, even on the short fader
        const auto zeroAt = (float) c.height * 0.5f;
        rig.mouse.press (cx, zeroAt + c.pixelsBelowZero);
        rig.mouse.release (cx, zeroAt + c.pixelsBelowZero);
        rig.glide();
        if (c.landsOn == 0.0)
            EXPECT_EQ (rig.fader.getValue(), 0.0);
        else
            EXPECT_NEAR (rig.fader.getValue(), c.landsOn, 1e-4);
    }
}

//==============================================================================
TEST (Fader, ACaughtCapKeepsItsOffsetFromThePointer)
{
    FaderRig rig (0.0f);
    const auto at0 = heightOf (0.0);
    rig.mouse.press (cx, at0 + 5.0f);
    EXPECT_FALSE (rig.fader.isTimerRunning());

    rig.mouse.drag (cx, at0 + 35.0f);
    EXPECT_TRUE (rig.fader.isTimerRunning());
    rig.glide();
    // The cap follows the pointer 5 pixels above it.
    EXPECT_NEAR (rig.fader.getPositionOfValue (rig.fader.getValue()), at0 + 30.0f, 0.01f);

    rig.mouse.release (cx, at0 + 35.0f);
    const auto shape = rig.log.shape();
    EXPECT_EQ (shape.front(), 'B');
    EXPECT_EQ (shape.back(), 'E');
    EXPECT_EQ (std::count (shape.begin(), shape.end(), 'B'), 1);
}

TEST (Fader, RightButtonDragSetsTheValueDirectlyWhileTheGlideRunsOn)
{
    FaderRig rig (0.0f);
    rig.mouse.press (cx, heightOf (2.0), Mouse::right);
    ASSERT_TRUE (rig.fader.isTimerRunning());

    rig.mouse.drag (cx, heightOf (-1.5));
    EXPECT_NEAR (rig.fader.getValue(), -1.5, 1e-4);
    rig.mouse.drag (cx, heightOf (0.0) + 2.0f); // inside the dead zone: a slider drag snaps
    EXPECT_EQ (rig.fader.getValue(), 0.0);

    rig.mouse.release (cx, heightOf (0.0) + 2.0f);
    rig.glide();
    EXPECT_NEAR (rig.value(), 2.0, 1e-4);
}

TEST (Fader, CtrlOrAltDragsAreFineAndNeverSnapped)
{
    const double deadZone = 6.0 * 3.0 / 176.0;

    for (const int key : { Mouse::ctrl, Mouse::alt | Mouse::ctrl })
    {
        SCOPED_TRACE (key == Mouse::ctrl ? "Ctrl" : "Ctrl and Alt");
        FaderRig rig (0.15f);
        const auto cap = heightOf (0.15);
        rig.mouse.press (cx, cap + 4.0f, Mouse::left | key);
        rig.mouse.drag (cx, cap + 14.0f);

        // An absolute drag would move 10 pixels' worth, 0.34 dB; the fine drag a quarter of that,
        // down into the dead zone, and is not snapped there.
        const auto v = rig.fader.getValue();
        EXPECT_NEAR (v, 0.15 - 10.0 * 6.0 / 176.0 / 4.0, 1e-6);
        EXPECT_GT (v, 0.0);
        EXPECT_LT (v, deadZone);
        EXPECT_FALSE (rig.fader.isTimerRunning());

        // Letting go of the key mid-drag: the slider drags absolutely, keeping the grab offset.
        rig.mouse.drag (cx, heightOf (-2.0) + 4.0f, 0);
        EXPECT_NEAR (rig.fader.getValue(), -2.0, 1e-4);

        rig.mouse.release (cx, heightOf (-2.0) + 4.0f);
        const auto shape = rig.log.shape();
        EXPECT_EQ (shape, "BVVE");
        EXPECT_FALSE (rig.fader.isTimerRunning());
    }
}

// A fine drag moves a quarter of a plain drag's value per pixel, whatever the pointer's speed.
TEST (Fader, FineDragsMoveAQuarterOfThePlainRateAtAnySpeed)
{
    const double quarterPerPixel = 6.0 / 176.0 / 4.0;

    struct Case
    {
        float from;     // dB
        float pixels;   // upward
        float step;     // pixels per event
        double expected;
    };

    const Case cases[] = {
        { 0.0f, 80.0f, 2.0f, 80.0 * quarterPerPixel },   // as a real mouse moves
        { 0.0f, 80.0f, 40.0f, 80.0 * quarterPerPixel },  // a fast flick
        { 0.0f, 80.0f, 0.5f, 80.0 * quarterPerPixel },   // a slow crawl
        { 1.0f, -60.0f, 3.0f, 1.0 - 60.0 * quarterPerPixel },
        { 2.5f, 200.0f, 2.0f, 3.0 },                     // held at the top
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.pixels << " px in steps of " << c.step);
        FaderRig rig (c.from);
        const auto y0 = heightOf (c.from) + 3.0f;
        rig.mouse.press (cx, y0, Mouse::left | Mouse::ctrl);
        const auto direction = c.pixels > 0.0f ? -1.0f : 1.0f;
        for (float moved = c.step; moved <= std::abs (c.pixels) + 1e-3f; moved += c.step)
            rig.mouse.drag (cx, y0 + direction * moved);
        EXPECT_NEAR (rig.fader.getValue(), c.expected, 1e-4);
        EXPECT_FALSE (rig.fader.isTimerRunning());

        rig.mouse.release (cx, y0 - c.pixels);
        EXPECT_NEAR (rig.value(), c.expected, 1e-4);
        const auto shape = rig.log.shape();
        EXPECT_EQ (shape.front(), 'B');
        EXPECT_EQ (shape.back(), 'E');
    }

    // The plain drag for comparison: 20 pixels up from the cap, after its glide, is 4 times the
    // fine drag's 20 pixels.
    FaderRig plain (0.0f);
    plain.mouse.press (cx, heightOf (0.0));
    plain.mouse.drag (cx, heightOf (0.0) - 20.0f);
    plain.mouse.release (cx, heightOf (0.0) - 20.0f);
    plain.glide();
    EXPECT_NEAR (plain.fader.getValue(), 4.0 * 20.0 * quarterPerPixel, 1e-4);
}

// Through the window's own mouse input, as a user's pointer arrives: the cursor stays on screen.
TEST (Fader, FineDragKeepsTheCursorShown)
{
    FaderRig rig (0.0f);
    testsupport::forgiveXErrors();
    juce::Component window;
    window.setBounds (0, 0, 60, 200);
    window.addAndMakeVisible (rig.fader);
    window.setVisible (true);
    window.addToDesktop (0);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    // The framework takes the keys of every mouse event from its own record of the keyboard.
    const auto send = [peer] (float y, int mods)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (mods);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { cx, y }, juce::ModifierKeys (mods),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };

    const auto& source = juce::Desktop::getInstance().getMainMouseSource();
    const auto y0 = heightOf (0.0) + 2.0f;
    send (y0, Mouse::ctrl);
    send (y0, Mouse::left | Mouse::ctrl);
    for (int i = 1; i <= 40; ++i)
        send (y0 - 2.0f * (float) i, Mouse::left | Mouse::ctrl);

    EXPECT_TRUE (source.isDragging());
    EXPECT_FALSE (source.isUnboundedMouseMovementEnabled()) << "the cursor is hidden";
    EXPECT_NEAR (rig.fader.getValue(), 80.0 * 6.0 / 176.0 / 4.0, 1e-4);

    send (y0 - 80.0f, Mouse::ctrl);
    juce::ModifierKeys::currentModifiers = {};
    window.removeFromDesktop();
    window.removeChildComponent (&rig.fader);
}

TEST (Fader, AltOnlyPressThenDragMovesNothing)
{
    FaderRig rig (-2.0f);
    rig.mouse.press (cx, heightOf (1.0), Mouse::left | Mouse::alt);
    rig.mouse.drag (cx, heightOf (2.5));
    rig.mouse.drag (cx, heightOf (2.5), 0);
    rig.mouse.release (cx, heightOf (2.5));
    EXPECT_EQ (rig.log.shape(), "BVE");
    EXPECT_EQ (rig.fader.getValue(), 0.0);
    EXPECT_FALSE (rig.fader.isTimerRunning());
}

TEST (Fader, DoubleClickDuringAGlideStopsItAtZero)
{
    FaderRig rig (2.0f);
    const auto y = heightOf (-2.5);
    rig.mouse.click (cx, y);
    rig.fader.timerCallback();
    rig.fader.timerCallback();
    rig.mouse.click (cx, y, Mouse::left, 2);
    ASSERT_TRUE (rig.fader.isTimerRunning());
    rig.fader.timerCallback();
    rig.log.clear();

    rig.mouse.doubleClickEvent (cx, y);

    EXPECT_FALSE (rig.fader.isTimerRunning());
    EXPECT_EQ (rig.fader.getValue(), 0.0);
    EXPECT_EQ (rig.log.shape(), "BVE");
    EXPECT_EQ (rig.log.values().front(), 0.0f);
}

TEST (Fader, CursorShowsWhereTheCapCanBeCaught)
{
    struct Case
    {
        float dy;
        juce::MouseCursor::StandardCursorType cursor;
    };

    const Case cases[] = {
        { 0.0f, juce::MouseCursor::PointingHandCursor },  { 9.0f, juce::MouseCursor::PointingHandCursor },
        { -9.0f, juce::MouseCursor::PointingHandCursor }, { 9.5f, juce::MouseCursor::NormalCursor },
        { -9.5f, juce::MouseCursor::NormalCursor },        { 60.0f, juce::MouseCursor::NormalCursor },
    };

    FaderRig rig (1.5f);
    EXPECT_TRUE (rig.fader.getMouseCursor() == juce::MouseCursor::NormalCursor);
    const auto cap = heightOf (1.5); // a whole pixel: 56

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dy);
        rig.mouse.move (cx, cap + c.dy);
        EXPECT_TRUE (rig.fader.getMouseCursor() == c.cursor);
    }

    // A larger grab radius, as the editor sets for the art, widens the zone.
    rig.fader.grabRadius = 14.0f;
    rig.mouse.move (cx, cap + 13.0f);
    EXPECT_TRUE (rig.fader.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    rig.fader.grabRadius = 9.0f;

    // Dragging shows the closed hand; the release applies the rule at the cap's new height.
    rig.mouse.press (cx, cap);
    EXPECT_TRUE (rig.fader.getMouseCursor() == juce::MouseCursor::DraggingHandCursor);
    rig.mouse.release (cx, cap);
    EXPECT_TRUE (rig.fader.getMouseCursor() == juce::MouseCursor::PointingHandCursor);

    rig.mouse.press (cx, heightOf (-2.0));
    EXPECT_TRUE (rig.fader.getMouseCursor() == juce::MouseCursor::DraggingHandCursor);
    rig.mouse.release (cx, heightOf (-2.0));
    EXPECT_TRUE (rig.fader.getMouseCursor() == juce::MouseCursor::NormalCursor); // the cap has not got there yet
}

//==============================================================================
TEST (Fader, PlainLookAtOneAndTwoTimes)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        FaderRig rig (1.5f);
        const auto image = kelvarotest::snapshot (rig.fader, scale, "fader-" + juce::String ((int) scale) + "x.png");
        ASSERT_EQ (image.getWidth(), (int) (60 * scale));
        const auto at = [&] (float x, float y) { return kelvarotest::pixelAt (image, scale, x, y); };
        const auto cap = heightOf (1.5); // 56

        // The cap: 42 wide, 18 high, a line across its middle in the accent colour while not 0.
        EXPECT_LE (colourDistance (at (cx, cap - 5.0f), vk::palette::text.darker (0.15f)), 2);
        EXPECT_LE (colourDistance (at (cx - 15.0f, cap + 6.0f), vk::palette::text.darker (0.15f)), 2);
        EXPECT_LE (colourDistance (at (cx, cap - 0.5f), vk::palette::accent), 2);
        EXPECT_EQ (at (cx - 23.0f, cap - 5.0f).getAlpha(), 0); // outside the cap

        // The value span from 0 up to the cap, inside the slot.
        EXPECT_LE (colourDistance (at (cx, 80.0f), vk::palette::accentDim), 2);
        EXPECT_LE (colourDistance (at (cx, 150.0f), vk::palette::background.darker (0.4f)), 2);

        // Ticks: the 0 tick is wider than the others.
        EXPECT_GT (at (6.0f, heightOf (0.0) - 0.25f).getAlpha(), 100);
        EXPECT_EQ (at (6.0f, heightOf (-2.0)).getAlpha(), 0);
        EXPECT_GT (at (20.0f, heightOf (-2.0)).getAlpha(), 100);
        EXPECT_LE (colourDistance (at (20.0f, heightOf (-2.0)).withAlpha ((juce::uint8) 255), vk::palette::textDim), 2);
        EXPECT_EQ (at (20.0f, heightOf (-2.5)).getAlpha(), 0);
    }
}

TEST (Fader, PlainLookAtZeroAndInArtMode)
{
    FaderRig rig (0.0f);
    const auto image = kelvarotest::snapshot (rig.fader, 1.0f, "fader-zero-1x.png");
    const auto at0 = heightOf (0.0);
    EXPECT_LE (colourDistance (image.getPixelAt ((int) cx, (int) at0 - 1), vk::palette::outline.darker (0.2f)), 2);
    // No value span: the slot shows above and below the cap.
    EXPECT_LE (colourDistance (image.getPixelAt ((int) cx, 40), vk::palette::background.darker (0.4f)), 2);
    EXPECT_LE (colourDistance (image.getPixelAt ((int) cx, 160), vk::palette::background.darker (0.4f)), 2);

    rig.fader.artMode = true;
    EXPECT_TRUE (kelvarotest::isBlank (rig.fader.createComponentSnapshot (rig.fader.getLocalBounds())));

    // Art mode changes what is drawn, not what the mouse does.
    rig.mouse.press (cx, heightOf (-2.0));
    rig.mouse.release (cx, heightOf (-2.0));
    rig.glide();
    EXPECT_NEAR (rig.value(), -2.0, 1e-4);
}
} // namespace
