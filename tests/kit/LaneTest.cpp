/*
 * Checks vk::Lane: how setValue stores, clamps and describes values and when it repaints, and how
 * marker slots accept, clamp and clear. It also covers the static geometry of the bar area, bar
 * fill and marker strip, and what the lane paints with and without panel or bezel art. The step
 * tables run in order on one lane, so a row's expected repaint and stored value depend on the
 * previous row.
 */
#include "WidgetRig.h"

#include "kit/Lane.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>

namespace
{
using vktest::countNear;

// Compares all four edges within 1e-4, because the geometry is computed in floats.
void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-4f);
    EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-4f);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-4f);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-4f);
}

TEST (Lane, ValuesDescriptionsAndRepaints)
{
    vk::Lane lane ("Level");
    EXPECT_EQ (lane.getTitle(), "Level");
    EXPECT_TRUE (lane.getDescription().isEmpty());
    EXPECT_EQ (lane.barColour, vk::palette::accent);
    EXPECT_FALSE (lane.bipolar);
    EXPECT_TRUE (vktest::interceptsClicks (lane).first);
    EXPECT_FALSE (vktest::interceptsClicks (lane).second);

    // The counter is sampled around each setValue, so each row checks only the repaints its own
    // call caused.
    auto& repaints = vktest::RepaintCounter::install (lane);

    struct Step
    {
        float value;
        const char* text;
        float stored;
        const char* description;
        bool repaints;
    };

    // Without text, a move too small to draw is neither stored nor repainted: 0.5005 and 0.5015
    // both leave 0.5, while 0.51 is kept. With text, the value is stored exactly and a repaint
    // follows. Values clamp to 0..1, so -2 stores 0 and repaints, and the next row's -1 clamps to
    // the same 0 and does not.
    const Step steps[] = {
        { 0.5f, "", 0.5f, "", true },
        { 0.5005f, "", 0.5f, "", false },               // too small a move to draw
        { 0.5015f, "", 0.5f, "", false },
        { 0.5005f, "half", 0.5005f, "Level: half", true },
        { 0.5005f, "half", 0.5005f, "Level: half", true }, // text always repaints
        { 0.51f, "", 0.51f, "Level: half", true },        // no text keeps the description
        { -2.0f, "", 0.0f, "Level: half", true },
        { -1.0f, "", 0.0f, "Level: half", false },
        { 7.0f, "full", 1.0f, "Level: full", true },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (testing::Message() << step.value << " '" << step.text << "'");
        const auto before = repaints.count;
        lane.setValue (step.value, step.text);
        EXPECT_FLOAT_EQ (lane.getValue(), step.stored);
        EXPECT_EQ (lane.getDescription(), step.description);
        EXPECT_EQ (repaints.count - before, step.repaints ? 1 : 0);
    }
}

TEST (Lane, Markers)
{
    vk::Lane lane ("Level");
    auto& repaints = vktest::RepaintCounter::install (lane);

    // Indices -1, 4 and 100 are refused with no repaint, while slots 0 and 3 are accepted below.
    // Positions clamp to 0..1, so 1.5 becomes 1 and -0.5 becomes 0.
    for (const auto index : { -1, 4, 100 })
        lane.setMarker (index, 0.5f, juce::Colours::red, "bad");
    EXPECT_EQ (repaints.count, 0);
    for (int i = 0; i < vk::Lane::markerSlots; ++i)
        EXPECT_FALSE (lane.getMarker (i).shown);

    lane.setMarker (0, 1.5f, juce::Colours::red, "peak");
    lane.setMarker (3, -0.5f, juce::Colours::blue, "floor");
    EXPECT_EQ (repaints.count, 2);
    EXPECT_FLOAT_EQ (lane.getMarker (0).position, 1.0f);
    EXPECT_FLOAT_EQ (lane.getMarker (3).position, 0.0f);
    EXPECT_EQ (lane.getMarker (0).label, "peak");
    EXPECT_EQ (lane.getMarker (3).colour, juce::Colours::blue);
    EXPECT_TRUE (lane.getMarker (3).shown);
    EXPECT_FALSE (lane.getMarker (1).shown);

    // Clearing costs a single repaint. It resets every slot to hidden, position 0, a transparent
    // colour and an empty label.
    lane.clearMarkers();
    EXPECT_EQ (repaints.count, 3);
    for (int i = 0; i < vk::Lane::markerSlots; ++i)
    {
        const auto& m = lane.getMarker (i);
        EXPECT_FALSE (m.shown);
        EXPECT_EQ (m.position, 0.0f);
        EXPECT_EQ (m.colour, juce::Colour (0x00000000));
        EXPECT_TRUE (m.label.isEmpty());
    }
}

TEST (Lane, IsStaticTextToAccessibilityClients)
{
    vk::Lane lane ("Level");
    vktest::expectStaticText (lane, [&] { lane.setValue (0.3f, "-12 dB"); }, "Level", "Level: -12 dB");
}

TEST (Lane, BarAndMarkerGeometry)
{
    // The bar area is inset on all sides by 0.22 times the height, with the width floored at zero.
    // For 100 by 20 the inset is 4.4, leaving 91.2 by 11.2. For 10 by 30 the 6.6 inset would leave
    // a negative width, so the width is 0. For 50 by 10 at (10, 20) the inset is 2.2.
    const juce::Rectangle<float> wide (0, 0, 100, 20);
    const auto area = vk::Lane::barArea (wide);
    expectRect (area, { 4.4f, 4.4f, 91.2f, 11.2f });
    expectRect (vk::Lane::barArea ({ 0, 0, 10, 30 }), { 6.6f, 6.6f, 0.0f, 16.8f });
    expectRect (vk::Lane::barArea ({ 10, 20, 50, 10 }), { 12.2f, 22.2f, 45.6f, 5.6f });

    struct Case
    {
        float value;
        bool bipolar;
        float from, to;
    };

    // Bipolar bars run between the centre and the value; unipolar bars start at the left edge. The
    // centre is 4.4 + 91.2 / 2 = 50, and 0.25 reaches 4.4 + 0.25 x 91.2 = 27.2, so a bipolar 0.25
    // spans 27.2..50.
    const Case cases[] = {
        { 0.25f, true, 27.2f, 50.0f }, { 1.0f, true, 50.0f, 95.6f }, { 0.0f, true, 4.4f, 50.0f },
        { 0.5f, true, 50.0f, 50.0f },  { 0.5f, false, 4.4f, 50.0f }, { 0.0f, false, 4.4f, 4.4f },
        { 1.0f, false, 4.4f, 95.6f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.value << (c.bipolar ? " bipolar" : ""));
        const auto bar = vk::Lane::barFill (area, c.value, c.bipolar);
        EXPECT_NEAR (bar.getX(), c.from, 1.0e-4f);
        EXPECT_NEAR (bar.getRight(), c.to, 1.0e-4f);
        EXPECT_FLOAT_EQ (bar.getY(), area.getY());
        EXPECT_FLOAT_EQ (bar.getHeight(), area.getHeight());
    }

    // A marker strip is 2 wide, centred on the value's x within the bar area, and as tall as the
    // whole bounds. Value 1 centres at 95.6, so the strip starts at 94.6; value 0 centres at 4.4,
    // so it starts at 3.4.
    expectRect (vk::Lane::markerStrip (wide, area, 1.0f), { 94.6f, 0.0f, 2.0f, 20.0f });
    expectRect (vk::Lane::markerStrip (wide, area, 0.0f), { 3.4f, 0.0f, 2.0f, 20.0f });
}

TEST (Lane, DrawsBarAndMarkersInsideItsBox)
{
    const auto bar = juce::Colour (0xff30c0f0);
    // The box colour is the palette background darkened by 0.4.
    const auto box = vk::palette::background.darker (0.4f);

    vk::Lane lane ("Level");
    lane.setSize (100, 20);
    lane.bipolar = true;
    lane.barColour = bar;
    lane.setValue (0.25f, {});
    lane.setMarker (0, 0.75f, juce::Colours::red, {});
    lane.setMarker (1, 0.75f, juce::Colours::lime, {}); // a later slot paints over an earlier one

    auto image = vktest::paintOverBlack (lane);

    // The bar runs from 27.2 to 50 over y 4.4..15.6.
    EXPECT_EQ (countNear (image, { 28, 5, 22, 10 }, bar, 0), 22 * 10);
    // With a tolerance of 60, nothing near the bar colour may appear past the bar's end at 50.
    // Left of the bar, the area shows only the box colour.
    EXPECT_EQ (countNear (image, { 51, 5, 20, 10 }, bar, 60), 0);
    EXPECT_EQ (countNear (image, { 5, 5, 21, 10 }, box, 1), 21 * 10);
    EXPECT_EQ (image.getPixelAt (40, 2), box);

    // The marker: centred at 4.4 + 0.75 x 91.2 = 72.8, so x 71.8..73.8, over the full height.
    for (const auto y : { 0, 2, 10, 19 })
        EXPECT_EQ (image.getPixelAt (72, y), juce::Colours::lime) << y;
    // The red marker in slot 0 is wholly covered by the lime one at the same position.
    EXPECT_EQ (countNear (image, { 0, 0, 100, 20 }, juce::Colours::red, 60), 0);

    // Too short for its height: the box, but neither bar nor markers.
    lane.setSize (10, 30);
    // A width of 10 gives the bar area zero width, so even a full value draws no bar and no
    // marker.
    lane.setValue (1.0f, {});
    image = vktest::paintOverBlack (lane);
    EXPECT_EQ (countNear (image, { 0, 0, 10, 30 }, bar, 60), 0);
    EXPECT_EQ (countNear (image, { 0, 0, 10, 30 }, juce::Colours::lime, 60), 0);
    EXPECT_EQ (image.getPixelAt (5, 15), box);
}

TEST (Lane, ArtBackgroundAndPanelShowThrough)
{
    const auto bezel = juce::Colour (0xff305070);

    // With panel art the lane paints no box of its own, so the black canvas shows wherever the bar
    // is empty. Bezel art, when present, fills the bounds instead. The bar itself stays the accent
    // colour, spanning 4.4..50 for a value of 0.5.
    for (const bool withBezel : { false, true })
    {
        vktest::StoreArt s;
        s.art.addPng ("panel1x_png", vktest::solidImage (4, 4, juce::Colours::grey));
        if (withBezel)
            s.art.addPng ("bezel1x_png", vktest::solidImage (12, 4, bezel));
        s.build();

        vk::Lane lane ("Level");
        lane.artKit = &s.kit;
        lane.setSize (100, 20);
        lane.setValue (0.5f, {});
        const auto image = vktest::paintOverBlack (lane);
        EXPECT_EQ (image.getPixelAt (1, 1), withBezel ? bezel : juce::Colours::black);
        EXPECT_EQ (image.getPixelAt (20, 10), vk::palette::accent);
        EXPECT_EQ (image.getPixelAt (70, 10), withBezel ? bezel : juce::Colours::black);
    }
}
} // namespace
