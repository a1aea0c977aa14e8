/*
 * Tests the value window: its accessibility texts, which `setText` and `setDim` calls ask for a
 * repaint, where its box and text are drawn, and which background it shows for each mix of art
 * resources. Each test builds its own window. Repaints are counted by a `RepaintCounter` installed
 * on the window, and drawing is checked by painting over black and sampling pixels against palette
 * colours.
 */
#include "WidgetRig.h"

#include "kit/Palette.h"
#include "kit/ValueWindow.h"

#include <gtest/gtest.h>

namespace
{
using vktest::colourDistance;
using vktest::countNear;

// A function: the palette's constants are not yet made while this file's statics are.
juce::Colour box()
{
    // The plain box's fill, expected inside the drawn box and as the background when no art
    // applies.
    return vk::palette::background.darker (0.4f);
}

TEST (ValueWindow, DescriptionsAndRepaints)
{
    vk::ValueWindow window ("Gain");
    EXPECT_EQ (window.getTitle(), "Gain");
    EXPECT_TRUE (window.getDescription().isEmpty());
    // The window takes clicks on itself but not on its children.
    EXPECT_TRUE (vktest::interceptsClicks (window).first);
    EXPECT_FALSE (vktest::interceptsClicks (window).second);

    // Owned by the window from here on; its count starts at zero, so each step reads a difference.
    auto& repaints = vktest::RepaintCounter::install (window);

    struct Step
    {
        const char* text;
        const char* spoken;
        const char* description;
        bool repaints;
    };

    // The steps run in order on one window, so each expectation depends on the step before.
    // Repeating the same text and words asks for no repaint, while changing only the spoken words
    // does. The description uses the spoken words when there are any, otherwise the shown text.
    const Step steps[] = {
        { "1.5 dB", "", "Gain: 1.5 dB", true },
        { "1.5 dB", "", "Gain: 1.5 dB", false },
        { "-3", "minus three", "Gain: minus three", true },
        { "-3", "minus three", "Gain: minus three", false },
        { "-3", "", "Gain: -3", true },           // same text, new words
        { "", "", "Gain: ", true },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (testing::Message() << "'" << step.text << "' '" << step.spoken << "'");
        const auto before = repaints.count;
        window.setText (step.text, step.spoken);
        EXPECT_EQ (window.getText(), step.text);
        EXPECT_EQ (window.getDescription(), step.description);
        EXPECT_EQ (repaints.count - before, step.repaints ? 1 : 0);
    }

    // A new window is not dim, so the first `false` asks for nothing. Only a real change of
    // dimness repaints: false to true does, true again does not, back to false does.
    for (const auto& [dim, repaint] : { std::pair { false, false }, { true, true }, { true, false }, { false, true } })
    {
        const auto before = repaints.count;
        window.setDim (dim);
        EXPECT_EQ (window.isDim(), dim);
        EXPECT_EQ (repaints.count - before, repaint ? 1 : 0);
    }
}

TEST (ValueWindow, IsStaticTextToAccessibilityClients)
{
    vk::ValueWindow window ("Gain");
    // The title stays the bare name, while the description follows the spoken words.
    vktest::expectStaticText (window, [&] { window.setText ("-3", "minus three"); }, "Gain", "Gain: minus three");
}

TEST (ValueWindow, DrawnBoxAndText)
{
    vk::ValueWindow window ("Gain");
    window.setSize (120, 40);

    // An empty text draws only the box: its fill inside, its outline at the edge.
    auto image = vktest::paintOverBlack (window);
    // With a tolerance of 1, every one of the 114 × 34 interior pixels must be exactly the box
    // fill.
    EXPECT_EQ (countNear (image, { 3, 3, 114, 34 }, box(), 1), 114 * 34);
    EXPECT_LE (colourDistance (image.getPixelAt (60, 0), vk::palette::outline), 40);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::black); // rounded corner

    // Text stays inside the band: 6 % in from each side, 62 % of the height, centred.
    for (const auto dim : { false, true })
    {
        SCOPED_TRACE (dim ? "dim" : "bright");
        window.setText ("888", {});
        window.setDim (dim);
        image = vktest::paintOverBlack (window);

        const auto ink = dim ? vk::palette::textDim : vk::palette::text;
        EXPECT_GT (countNear (image, { 7, 8, 106, 24 }, ink, 30), 20);
        // The band runs from y 7.6 to 32.4, so the top seven rows and the rows from 33 down carry
        // no ink.
        EXPECT_EQ (countNear (image, { 0, 0, 120, 7 }, ink, 60), 0);
        EXPECT_EQ (countNear (image, { 0, 33, 120, 7 }, ink, 60), 0);

        // Dim letters never reach the bright colour.
        if (dim)
        {
            EXPECT_EQ (countNear (image, { 0, 0, 120, 40 }, vk::palette::text, 10), 0);
        }
    }

    // For a 120 × 40 box: 6 % of 120 is 7.2 in from each side, leaving 105.6 wide. The height is
    // 62 % of 40, or 24.8, and centring puts its top at (40 − 24.8) / 2 = 7.6.
    const auto band = window.textBand ({ 0, 0, 120, 40 });
    EXPECT_FLOAT_EQ (band.getX(), 7.2f);
    EXPECT_FLOAT_EQ (band.getY(), 7.6f);
    EXPECT_FLOAT_EQ (band.getWidth(), 105.6f);
    EXPECT_FLOAT_EQ (band.getHeight(), 24.8f);
}

TEST (ValueWindow, BackgroundFromArt)
{
    const auto bezel = juce::Colour (0xff305070);
    const auto glyphs = vktest::cellColours (3);

    struct Case
    {
        bool bezelArt, panelArt, glyphArt;
        juce::Colour background;
    };

    // Panel art without a bezel leaves the window clear, so the panel shows through.
    const Case cases[] = {
        { false, false, false, box() },
        { true, false, false, bezel },
        { true, true, false, bezel },
        { false, true, false, juce::Colours::black },
        { false, true, true, juce::Colours::black },
    };

    // With bezel art its colour fills the window whether or not panel art exists. With neither,
    // the plain box is drawn.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "bezel " << c.bezelArt << " panel " << c.panelArt << " glyphs " << c.glyphArt);
        vktest::StoreArt s;
        if (c.bezelArt)
            s.art.addPng ("bezel1x_png", vktest::solidImage (12, 4, bezel));
        if (c.panelArt)
            s.art.addPng ("panel1x_png", vktest::solidImage (4, 4, juce::Colours::grey));
        if (c.glyphArt)
            s.art.addPng ("glyphs1x_png", vktest::stripImage (5, 8, glyphs))
                .addJson ("common_json", R"({ "glyphs": { "order": "012" } })");
        s.build();

        vk::ValueWindow window ("Gain");
        window.artKit = &s.kit;
        window.setSize (120, 40);
        auto image = vktest::paintOverBlack (window);
        // Sampled at a corner and at the centre, so the whole face must match.
        EXPECT_EQ (image.getPixelAt (3, 3), c.background);
        EXPECT_EQ (image.getPixelAt (60, 20), c.background);

        // Glyph art draws one cell per character, each band-high: "20" is cell 2 then cell 0.
        window.setText ("20", {});
        image = vktest::paintOverBlack (window);

        // Each glyph cell is 5 × 8 in the strip, scaled to the 24.8 band: 5 × 24.8 / 8 = 15.5
        // wide. The two cells together are 31 wide, centred on x 60.
        if (c.glyphArt)
        {
            // Band 24.8 high, cells 15.5 wide, centred: 44.5..60 and 60..75.5.
            EXPECT_EQ (image.getPixelAt (52, 20), glyphs[2]);
            EXPECT_EQ (image.getPixelAt (68, 20), glyphs[0]);
            // x 40 lies left of the first cell, so only the background shows there.
            EXPECT_EQ (image.getPixelAt (40, 20), c.background);
        }
        else
        {
            // Without glyph art, the text is drawn in the palette's text colour inside the band.
            EXPECT_GT (countNear (image, { 7, 8, 106, 24 }, vk::palette::text, 30), 10);
        }
    }
}
} // namespace
