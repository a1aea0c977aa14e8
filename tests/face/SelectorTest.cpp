/*
 * Checks a three-way stereo selector (BOTH, MID, SIDE) bound to the processor's stereo choice. It
 * is a rotary knob child plus three word areas around it that jump straight to a choice.
 * SelectorRig holds two Mouse drivers, one in the knob's coordinates and one in the selector's,
 * and a ParameterLog whose shape brackets gestures with B and E around V values. The knob splits
 * its travel into bands 0 to 0.2, 0.2 to 0.8 and 0.8 to 1. The tests trace drags, clicks, modifier
 * presses, wobble within a band, layout, mono disabling and painted pixels against those bands.
 */
#include "ControlTestSupport.h"

#include "face/Selector.h"
#include "kit/Palette.h"

#include <cmath>

namespace
{
using kelvarotest::colourDistance;
using kelvarotest::Mouse;
using kelvarotest::ParameterLog;

// Choice indices as the parameter holds them, also used to index the word anchors and areas.
constexpr int both = 0, mid = 1, side = 2;
const juce::String stereoHelp ("Which part of the stereo image the six faders move. Both: the whole mix. Mid: only "
                               "what is in the middle. Side: only the width. Click the switch to step, or click a "
                               "word to go straight there.");

// Declaration order matters: processor comes first because param, selector and log are built from
// it, and both Mouse drivers need selector to exist.
struct SelectorRig
{
    KelvaroProcessor processor;
    juce::RangedAudioParameter& param { kelvarotest::parameter (processor, "stereo") };
    kelvaroui::Selector selector { processor.apvts, "stereo" };
    ParameterLog log { param };
    Mouse onKnob { selector.knob };
    Mouse onWords { selector };
    int changes = 0;

    explicit SelectorRig (int start = both)
    {
        selector.setBounds (0, 0, 120, 120);
        // The choice index is written as a float. The log is then cleared so setup leaves no
        // record.
        kelvarotest::hostSets (param, (float) start);
        selector.onChange = [this] { ++changes; };
        log.clear();
    }

    // Maps the normalised value back to a choice index, rounding so that 0, 1 and 2 come out
    // exactly.
    [[nodiscard]] int value() const { return juce::roundToInt (param.convertFrom0to1 (param.getValue())); }

    /** Presses the knob's centre and drags right and up by the given pixels. */
    void dragKnob (float right, float up)
    {
        // Centre of the knob in its own coordinates; up is subtracted because screen y grows
        // downwards.
        const auto c = selector.knob.getLocalBounds().toFloat().getCentre();
        onKnob.press (c.x, c.y);
        onKnob.drag (c.x + right, c.y - up);
        onKnob.release (c.x + right, c.y - up);
    }

    void clickKnob (int mods = Mouse::left)
    {
        const auto c = selector.knob.getLocalBounds().toFloat().getCentre();
        onKnob.click (c.x, c.y, mods);
    }
};

//==============================================================================
TEST (Selector, KnobIsBoundToTheStereoChoice)
{
    SelectorRig rig (side);
    auto& knob = rig.selector.knob;
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_DOUBLE_EQ (knob.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (knob.getMaximum(), 2.0);
    EXPECT_DOUBLE_EQ (knob.getValue(), 2.0);
    EXPECT_EQ (knob.getParentComponent(), &rig.selector);
    EXPECT_TRUE (knob.isVisible());
    EXPECT_TRUE (rig.selector.stereo);

    // Pointer turns of 300 to 420 degrees: BOTH upper left, MID up, SIDE upper right.
    const auto rotary = knob.getRotaryParameters();
    EXPECT_NEAR (rotary.startAngleRadians, 300.0 * juce::MathConstants<double>::pi / 180.0, 1e-6);
    EXPECT_NEAR (rotary.endAngleRadians, 420.0 * juce::MathConstants<double>::pi / 180.0, 1e-6);
    EXPECT_TRUE (rotary.stopAtEnd);

    // Each detent shows at the centre of its band; proportions map back band by band.
    const std::pair<double, double> shown[] = { { 0.0, 0.1 }, { 1.0, 0.5 }, { 2.0, 0.9 }, { 0.5, 0.1 },
                                                { 1.5, 0.9 }, { -1.0, 0.1 }, { 3.0, 0.9 } };
    for (const auto& [value, proportion] : shown)
        EXPECT_DOUBLE_EQ (knob.valueToProportionOfLength (value), proportion) << value;

    // Band edges: below 0.2 gives BOTH, 0.2 to 0.8 inclusive gives MID, and above 0.8 gives SIDE.
    const std::pair<double, double> selected[] = { { 0.0, 0.0 },  { 0.1999, 0.0 }, { 0.2, 1.0 }, { 0.5, 1.0 },
                                                   { 0.8, 1.0 },  { 0.8001, 2.0 }, { 1.0, 2.0 } };
    for (const auto& [proportion, value] : selected)
        EXPECT_DOUBLE_EQ (knob.proportionOfLengthToValue (proportion), value) << proportion;
}

TEST (Selector, AccessibleTextsFollowTheTrack)
{
    SelectorRig rig;
    const juce::String description ("Which part of the stereo image the six faders move: both, the middle only, or the "
                                    "sides only.");
    kelvarotest::expectAccessibleTexts (rig.selector.knob, "Stereo", description, stereoHelp);

    // Only the help text changes with the track; the title and description stay the same.
    rig.selector.setStereo (false);
    kelvarotest::expectAccessibleTexts (rig.selector.knob, "Stereo", description,
                                        "A mono track has no sides, so the faders move everything.");
    rig.selector.setStereo (true);
    kelvarotest::expectAccessibleTexts (rig.selector.knob, "Stereo", description, stereoHelp);
}

//==============================================================================
TEST (Selector, DragDistancesBetweenDetents)
{
    // 110 pixels of rightward plus upward movement span the whole turn.
    struct Case
    {
        int from;
        float right, up;
        int to;
    };

    // Each pixel moves the proportion by 1/110 from the starting band's centre. From BOTH at 0.1,
    // 10 pixels reach 0.191 (BOTH) and 11 reach 0.2 (MID); 77 reach 0.8 (MID) and 78 reach 0.809
    // (SIDE). From MID at 0.5, ±33 stop at 0.8 or 0.2 and ±34 cross. From SIDE at 0.9, -10 reach
    // 0.809 and -11 reach 0.8. Right and up add together, so 5 right and 6 up count as 11.
    const Case cases[] = {
        { both, 10, 0, both }, { both, 11, 0, mid },  { both, 0, 11, mid },   { both, 5, 6, mid },
        { both, 77, 0, mid },  { both, 78, 0, side }, { both, 400, 0, side }, { mid, 33, 0, mid },
        { mid, 34, 0, side },  { mid, -33, 0, mid },  { mid, -34, 0, both },  { mid, 0, -34, both },
        { side, -10, 0, side }, { side, -11, 0, mid }, { side, 0, -400, both }, { side, 60, 0, side },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "from " << c.from << ", " << c.right << " right and " << c.up << " up");
        SelectorRig rig (c.from);
        rig.dragKnob (c.right, c.up);
        EXPECT_EQ (rig.value(), c.to);
        // One gesture from press to release; a drag that moved does not also step.
        EXPECT_EQ (rig.log.shape(), c.to == c.from ? "BE" : "BVE");
    }
}

TEST (Selector, ClickOnTheKnobStepsWithoutAGesture)
{
    SelectorRig rig (both);
    // Clicks cycle BOTH, MID, SIDE and round again: four steps and four onChange calls.
    for (const int expected : { mid, side, both, mid })
    {
        rig.log.clear();
        rig.clickKnob();
        EXPECT_EQ (rig.value(), expected);
        // The press's gesture closes before the step arrives on its own.
        EXPECT_EQ (rig.log.shape(), "BEV");
    }
    EXPECT_EQ (rig.changes, 4);

    // A right-button click, or a press that moved and came back, does not step.
    rig.log.clear();
    // The log was cleared once above, so the right click and the moved press below each leave one
    // empty gesture, together BEBE.
    rig.clickKnob (Mouse::right);
    EXPECT_EQ (rig.value(), mid);

    const auto c = rig.selector.knob.getLocalBounds().toFloat().getCentre();
    rig.onKnob.press (c.x, c.y);
    rig.onKnob.drag (c.x + 6.0f, c.y);
    rig.onKnob.drag (c.x, c.y);
    rig.onKnob.release (c.x, c.y);
    // Going 6 pixels out and back counts as moved, so releasing at the starting point does not
    // step.
    EXPECT_EQ (rig.value(), mid);
    EXPECT_EQ (rig.log.shape(), "BEBE");
}

TEST (Selector, AltClickStepsLikeAPlainClick)
{
    // Not the attachment's reset to BOTH followed by the click's own step.
    for (const auto& [from, to] : { std::pair { both, mid }, std::pair { mid, side }, std::pair { side, both } })
    {
        SCOPED_TRACE (from);
        SelectorRig rig (from);
        const auto c = rig.selector.knob.getLocalBounds().toFloat().getCentre();
        rig.onKnob.press (c.x, c.y, Mouse::left | Mouse::alt);
        // The Alt press leaves the value alone; the step comes only at release.
        EXPECT_EQ (rig.value(), from);
        EXPECT_EQ (rig.selector.knob.wobble(), 0.0f) << "the pointer stays upright while held";
        rig.onKnob.release (c.x, c.y);
        EXPECT_EQ (rig.value(), to);
        EXPECT_EQ (rig.log.shape(), "BEV");
        EXPECT_EQ (rig.changes, 1);
    }
}

TEST (Selector, DoubleClickStepsTwiceThenReturnsToBoth)
{
    SelectorRig rig (both);
    const auto c = rig.selector.knob.getLocalBounds().toFloat().getCentre();
    rig.onKnob.doubleClick (c.x, c.y);
    EXPECT_EQ (rig.value(), both);
    // The first two clicks step BOTH to MID to SIDE, each as a closed gesture followed by a value.
    // The double-click then returns to BOTH inside one gesture.
    EXPECT_EQ (rig.log.shape(), "BEVBEVBVE");
    const auto values = rig.log.values();
    EXPECT_EQ (values, (std::vector<float> { 1.0f, 2.0f, 0.0f }));
}

TEST (Selector, WobbleTellsWhereTheDragLiesInItsBand)
{
    SelectorRig rig (mid);
    auto& knob = rig.selector.knob;
    const auto c = knob.getLocalBounds().toFloat().getCentre();
    EXPECT_EQ (knob.wobble(), 0.0f);

    rig.onKnob.press (c.x, c.y);
    EXPECT_EQ (knob.wobble(), 0.0f);

    struct Step
    {
        float right;
        int value;
        float wobble;
    };

    // MID's band is 0.2 to 0.8 around 0.5; SIDE's 0.8 to 1.0 around 0.9.
    const Step steps[] = {
        { 16.5f, mid, 0.5f }, { 33.0f, mid, 1.0f }, { -33.0f, mid, -1.0f },
        { 34.0f, side, (float) ((0.5 + 34.0 / 110.0 - 0.9) / 0.1) }, { 50.0f, side, (float) ((0.5 + 50.0 / 110.0 - 0.9) / 0.1) },
        { 60.0f, side, 1.0f }, // clamped at the end of the turn: proportion 1
    };

    // Wobble is the distance from the band's centre over the band's half-width. MID: 16.5 pixels
    // give 0.65, so (0.65 - 0.5) / 0.3 = 0.5, and 33 give 1. SIDE: 34 give 0.809, so (0.809 - 0.9)
    // / 0.1 ≈ -0.91. For 60, 0.5 + 60/110 exceeds 1 and is clamped to 1, giving +1.
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.right);
        rig.onKnob.drag (c.x + s.right, c.y);
        EXPECT_EQ (rig.value(), s.value);
        EXPECT_NEAR (knob.wobble(), s.wobble, 1e-5);
    }

    // Release ends the drag and the wobble returns to zero.
    rig.onKnob.release (c.x + 60.0f, c.y);
    EXPECT_EQ (knob.wobble(), 0.0f);
}

TEST (Selector, WobbleIsZeroAtEveryPressAndOnADisabledKnob)
{
    struct Case
    {
        const char* what;
        int value;
        bool stereo;
        int mods;
    };

    // Each press follows a drag that left the knob at 0.15 of the turn (BOTH, wobble 0.5).
    const Case cases[] = {
        { "Ctrl press", both, true, Mouse::left | Mouse::ctrl },
        { "Alt press", both, true, Mouse::left | Mouse::alt },
        { "Ctrl press at SIDE", side, true, Mouse::left | Mouse::ctrl },
        { "mono, BOTH", both, false, Mouse::left },
        { "mono, SIDE", side, false, Mouse::left },
        { "mono, SIDE, Ctrl", side, false, Mouse::left | Mouse::ctrl },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SelectorRig rig (both);
        auto& knob = rig.selector.knob;
        // 5.5 pixels from BOTH's 0.1 leave the proportion at 0.15, so the wobble is (0.15 - 0.1) /
        // 0.1 = 0.5. Each press below therefore starts from a non-zero wobble.
        rig.dragKnob (5.5f, 0.0f);
        ASSERT_EQ (rig.value(), both);
        // The host value and the track change come between the drag and the press, so the press
        // must reset the wobble regardless of them.
        kelvarotest::hostSets (rig.param, (float) c.value);
        rig.selector.setStereo (c.stereo);

        const auto centre = knob.getLocalBounds().toFloat().getCentre();
        rig.onKnob.press (centre.x, centre.y, c.mods);
        EXPECT_EQ (knob.wobble(), 0.0f) << "at the press";
        rig.onKnob.drag (centre.x + 20.0f, centre.y - 3.0f);
        if (! c.stereo)
        {
            EXPECT_EQ (knob.wobble(), 0.0f) << "a disabled knob does not drag";
        }
        rig.onKnob.release (centre.x + 20.0f, centre.y - 3.0f);
        EXPECT_EQ (knob.wobble(), 0.0f);
    }
}

//==============================================================================
TEST (Selector, FallbackLayoutPutsTheWordsAroundTheKnobsTop)
{
    SelectorRig rig (side);
    // The knob: 46% of the smaller side, centred across and pushed down by 18% of its side.
    EXPECT_EQ (rig.selector.knob.getBounds(), juce::Rectangle<int> (33, 42, 55, 55));
    // At 120 by 120 the knob is 0.46 × 120 = 55.2, so 55 wide, and (120 - 55) / 2 = 32.5 puts it
    // at x 33. At width 200, (200 - 55) / 2 = 72.5 gives x 73, with y unchanged.
    rig.selector.setBounds (0, 0, 200, 120);
    EXPECT_EQ (rig.selector.knob.getBounds(), juce::Rectangle<int> (73, 42, 55, 55));
    rig.selector.setBounds (0, 0, 120, 120);

    // Each word is a 48 by 18 area centred 22 pixels beyond the knob's edge, 60 degrees apart:
    // BOTH upper left, MID straight up, SIDE upper right.
    const juce::Point<float> centre (60.5f, 69.5f);
    // Half the knob's 55-pixel side, plus the 22-pixel gap.
    const float distance = 27.5f + 22.0f;
    const float sin60 = std::sqrt (3.0f) * 0.5f;
    const juce::Point<float> anchors[] = { { centre.x - distance * sin60, centre.y - distance * 0.5f },
                                           { centre.x, centre.y - distance },
                                           { centre.x + distance * sin60, centre.y - distance * 0.5f } };

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        const auto a = anchors[i];
        // Starting on another choice makes a hit visible as a change of value.
        const auto start = i == side ? both : side;

        struct Probe
        {
            float dx, dy;
            bool hits;
        };

        // The area grown by 4 pixels: left and top edges inside, right and bottom outside.
        const Probe probes[] = { { 0.0f, 0.0f, true },     { -27.95f, 0.0f, true }, { -28.05f, 0.0f, false },
                                 { 27.95f, 0.0f, true },   { 28.05f, 0.0f, false }, { 0.0f, -12.95f, true },
                                 { 0.0f, -13.05f, false }, { 0.0f, 12.95f, true },  { 0.0f, 13.05f, false } };

        // Grown by 4 on every side, 48 by 18 becomes 56 by 26, so the edges sit 28 pixels left and
        // right of the anchor and 13 above and below it.
        for (const auto& p : probes)
        {
            SCOPED_TRACE (testing::Message() << "offset " << p.dx << ", " << p.dy);
            kelvarotest::hostSets (rig.param, (float) start);
            rig.log.clear();
            rig.onWords.click (a.x + p.dx, a.y + p.dy);
            EXPECT_EQ (rig.value(), p.hits ? i : start);
            // A word click sets the value without gesture brackets.
            EXPECT_EQ (rig.log.shape(), p.hits ? "V" : "");
        }
    }
}

TEST (Selector, ArtGeometryGivesTheWordAreasAndTheLowerIndexWins)
{
    SelectorRig rig (mid);
    // Knob bounds, then the BOTH, MID and SIDE word areas, all in the selector's coordinates.
    rig.selector.setGeometry ({ 40, 40, 50, 50 }, { { { 0, 10, 30, 12 }, { 35, 0, 30, 12 }, { 70, 10, 30, 12 } } });
    EXPECT_EQ (rig.selector.knob.getBounds(), juce::Rectangle<int> (40, 40, 50, 50));
    rig.selector.setBounds (0, 0, 140, 140); // later layouts keep the given knob bounds
    EXPECT_EQ (rig.selector.knob.getBounds(), juce::Rectangle<int> (40, 40, 50, 50));

    struct Case
    {
        float x, y;
        int word; // -1: no word
    };

    // BOTH's area grown by 4 spans x -4 to 34 and y 6 to 26, with left and top edges in and right
    // and bottom out. MID's grown area spans x 31 to 69 and y -4 to 16, and SIDE's x 66 to 104 and
    // y 6 to 26. So (32, 8) lies in BOTH and MID, and (68, 8) in MID and SIDE.
    const Case cases[] = {
        { -4.0f, 15.0f, both }, { -4.1f, 15.0f, -1 }, { 33.9f, 20.0f, both }, { 34.0f, 20.0f, -1 },
        { 15.0f, 6.0f, both },  { 15.0f, 5.9f, -1 },  { 15.0f, 25.9f, both }, { 15.0f, 26.0f, -1 },
        { 32.0f, 8.0f, both },  // BOTH's and MID's grown areas overlap here
        { 68.0f, 8.0f, mid },   // MID's and SIDE's
        { 50.0f, -4.0f, mid },  { 85.0f, 20.0f, side }, { 103.9f, 25.9f, side }, { 65.0f, 65.0f, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.x << ", " << c.y);
        // (word + 1) % 3 never equals the word, so every hit changes the value and shows as V;
        // misses start at MID.
        const auto start = c.word == -1 ? mid : (c.word + 1) % 3;
        kelvarotest::hostSets (rig.param, (float) start);
        rig.log.clear();
        rig.changes = 0;
        rig.onWords.click (c.x, c.y);
        EXPECT_EQ (rig.value(), c.word == -1 ? start : c.word);
        EXPECT_EQ (rig.log.shape(), c.word == -1 ? "" : "V");
        EXPECT_EQ (rig.changes, c.word == -1 ? 0 : 1);
    }
}

TEST (Selector, AMonoTrackDisablesEveryWayToChangeIt)
{
    SelectorRig rig (mid);
    rig.selector.setStereo (false);
    EXPECT_FALSE (rig.selector.stereo);
    EXPECT_FALSE (rig.selector.isEnabled());
    EXPECT_FALSE (rig.selector.knob.isEnabled());
    EXPECT_NEAR (rig.selector.getAlpha(), 0.35f, 1.0f / 255.0f); // kept as 8 bits

    rig.clickKnob();
    rig.dragKnob (60.0f, 0.0f);
    // The MID and BOTH anchors of the fallback layout: (60.5, 69.5 - 49.5) and (60.5 - 49.5 ×
    // 0.866, 69.5 - 24.75).
    rig.onWords.click (60.5f, 20.0f - 0.0f);
    rig.onWords.click (17.6f, 44.75f);
    const auto c = rig.selector.knob.getLocalBounds().toFloat().getCentre();
    rig.onKnob.doubleClick (c.x, c.y);
    EXPECT_EQ (rig.value(), mid);
    EXPECT_EQ (rig.log.shape(), "");
    EXPECT_EQ (rig.changes, 0);

    // The host can still change it, and the selector follows.
    kelvarotest::hostSets (rig.param, (float) side);
    EXPECT_DOUBLE_EQ (rig.selector.knob.getValue(), 2.0);
    // onChange runs for host changes even while the selector is disabled.
    EXPECT_EQ (rig.changes, 1);

    rig.selector.setStereo (true);
    EXPECT_TRUE (rig.selector.isEnabled());
    EXPECT_FLOAT_EQ (rig.selector.getAlpha(), 1.0f);
    // Back in stereo, the same click on BOTH's anchor works again.
    rig.onWords.click (17.6f, 44.75f);
    EXPECT_EQ (rig.value(), both);
}

TEST (Selector, ArtGeometryKeepsTheAlphaItFinds)
{
    SelectorRig rig;
    rig.selector.setStereo (false);
    rig.selector.setGeometry ({ 40, 40, 50, 50 }, { { { 0, 10, 30, 12 }, { 35, 0, 30, 12 }, { 70, 10, 30, 12 } } });
    // After art geometry, the mono dimming stays in place. Switching back to stereo re-enables the
    // selector without restoring full alpha.
    EXPECT_NEAR (rig.selector.getAlpha(), 0.35f, 1.0f / 255.0f); // kept as 8 bits
    rig.selector.setStereo (true);
    EXPECT_NEAR (rig.selector.getAlpha(), 0.35f, 1.0f / 255.0f); // kept as 8 bits
    EXPECT_TRUE (rig.selector.isEnabled());
}

//==============================================================================
TEST (Selector, PlainLookAtOneAndTwoTimes)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        SelectorRig rig (mid);
        // At 120 by 120 the fallback layout applies, with the knob centred at 60.5, 69.5.
        const auto image = kelvarotest::snapshot (rig.selector, scale, "selector-mid-" + juce::String ((int) scale) + "x.png");
        const auto at = [&] (float x, float y) { return kelvarotest::pixelAt (image, scale, x, y); };

        // The knob (centre 60.5, 69.5; radius 25.5) points straight up, with its accent tip.
        EXPECT_LE (colourDistance (at (60.5f, 57.0f), vk::palette::text), 2);
        // 69.5 - 0.8 × 25.5 = 49.1: the tip is drawn at 0.8 of the radius.
        EXPECT_LE (colourDistance (at (60.5f, 49.1f), vk::palette::accent), 8);
        EXPECT_LE (colourDistance (at (60.5f, 69.5f), vk::palette::panel), 2);
        EXPECT_LE (colourDistance (at (75.0f, 80.0f), vk::palette::panel.brighter (0.1f)), 2);
        EXPECT_LE (colourDistance (at (48.0f, 55.0f), vk::palette::panel.brighter (0.1f)), 2);
        // Below the knob's bottom edge at 97, nothing is painted.
        EXPECT_EQ (at (60.5f, 98.0f).getAlpha(), 0);

        // MID's mark and word are lit, the others dim.
        EXPECT_LE (colourDistance (at (60.5f, 32.5f), vk::palette::accent), 8);
        // Where the letters stand: the middle of each word's area, clear of the marks.
        const juce::Rectangle<float> wordBoth (5.6f, 40.75f, 24.0f, 8.0f), wordMid (48.5f, 16.0f, 24.0f, 8.0f),
            wordSide (91.4f, 40.75f, 24.0f, 8.0f);
        // Each probe rectangle is 24 by 8, centred on a word's anchor: (17.6, 44.75), (60.5, 20)
        // and (103.4, 44.75).
        EXPECT_GT (kelvarotest::countNear (image, scale, wordMid, vk::palette::text), 4);
        EXPECT_EQ (kelvarotest::countNear (image, scale, wordMid, vk::palette::textDim, 8), 0);
        for (const auto& dim : { wordBoth, wordSide })
        {
            EXPECT_GT (kelvarotest::countNear (image, scale, dim, vk::palette::textDim, 8), 4);
            EXPECT_EQ (kelvarotest::countNear (image, scale, dim, vk::palette::text), 0);
        }
    }
}

TEST (Selector, PlainLookFollowsTheValue)
{
    SelectorRig rig (both);
    const auto image = kelvarotest::snapshot (rig.selector, 1.0f, "selector-both-1x.png");
    // The pointer turned 60 degrees left of up: its tip at 0.8 r along 300 degrees.
    const float r = 25.5f;
    // x = 60.5 - 0.8 × 25.5 × 0.866 ≈ 42.8 and y = 69.5 - 0.8 × 25.5 × 0.5 = 59.3, truncated to
    // pixel (42, 59).
    EXPECT_LE (colourDistance (image.getPixelAt ((int) (60.5f - 0.8f * r * 0.866f), (int) (69.5f - 0.8f * r * 0.5f)),
                               vk::palette::accent),
               12);
    // Where MID's tip would be drawn, only the knob body remains.
    EXPECT_LE (colourDistance (image.getPixelAt (60, 49), vk::palette::panel.brighter (0.1f)), 2);
    EXPECT_GT (kelvarotest::countNear (image, 1.0f, { 5.6f, 40.75f, 24.0f, 8.0f }, vk::palette::text), 4);
    EXPECT_EQ (kelvarotest::countNear (image, 1.0f, { 48.5f, 16.0f, 24.0f, 8.0f }, vk::palette::text), 0);
}

TEST (Selector, MonoLookIsDimmed)
{
    SelectorRig rig (mid);
    rig.selector.setStereo (false);
    // The selector's own alpha shows where it is painted inside its parent.
    juce::Component parent;
    parent.setBounds (0, 0, 120, 120);
    parent.addAndMakeVisible (rig.selector);
    const auto image = kelvarotest::snapshot (parent, 1.0f, "selector-mono-1x.png");
    // parent was declared after rig, so it is destroyed first; the selector is detached before
    // that happens.
    parent.removeChildComponent (&rig.selector);

    const auto body = image.getPixelAt (75, 80);
    // 0.35 of full alpha is about 89, with 2 of slack for rounding.
    EXPECT_NEAR (body.getAlpha(), 0.35f * 255.0f, 2.0f);
    EXPECT_LE (colourDistance (body.withAlpha ((juce::uint8) 255), vk::palette::panel.brighter (0.1f)), 3);
}

TEST (Selector, ArtModeDrawsNothingButStillTakesTheMouse)
{
    SelectorRig rig (both);
    rig.selector.setGeometry ({ 40, 40, 50, 50 }, { { { 0, 10, 30, 12 }, { 35, 0, 30, 12 }, { 70, 10, 30, 12 } } });
    // Setting art geometry turns on the knob's art mode.
    EXPECT_TRUE (rig.selector.knob.artMode);
    EXPECT_TRUE (kelvarotest::isBlank (kelvarotest::snapshot (rig.selector, 1.0f, "selector-art-1x.png")));

    // The click steps BOTH to MID. A 34-pixel drag from MID's 0.5 reaches 0.809, which is SIDE.
    // (15, 15) lies in BOTH's grown area.
    rig.clickKnob();
    EXPECT_EQ (rig.value(), mid);
    rig.dragKnob (34.0f, 0.0f);
    EXPECT_EQ (rig.value(), side);
    rig.onWords.click (15.0f, 15.0f);
    EXPECT_EQ (rig.value(), both);
}
} // namespace
