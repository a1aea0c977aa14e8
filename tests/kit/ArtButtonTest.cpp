/*
 * Tests for vk::ArtButton, drawn from art built with vktest::StoreArt and painted by hand into a
 * black image so that each pixel can be matched against known cell colours. The frame chosen from
 * a "button" strip depends on the strip's frame count and the toggle, hover and press states. A
 * glyph label sits in a middle band of the button, and its ink follows the toggle state only. A
 * words cell, when given, replaces the label. Without a button picture the look-and-feel draws the
 * button.
 */
#include "WidgetRig.h"

#include "kit/ArtButton.h"
#include "kit/LookAndFeel.h"
#include "kit/Palette.h"
#include "kit/WidgetArt.h"

#include <gtest/gtest.h>

namespace
{
using vktest::countNear;
using vktest::nearestCell;

// Three distinct, opaque cell colours. A strip uses the first `frames` of them, so `frames` may be
// at most three here.
const std::vector<juce::Colour> buttonCells { juce::Colour (0xff203040), juce::Colour (0xff406080),
                                              juce::Colour (0xff605020) };

juce::Image paintButton (vk::ArtButton& button, bool highlighted, bool down)
{
    // Filled with opaque black so that any pixel the button leaves untouched matches none of the
    // cell colours.
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    image.clear (image.getBounds(), juce::Colours::black);
    juce::Graphics g (image);
    button.paintButton (g, highlighted, down);
    return image;
}

/** A "button" strip of the given count, optionally a "words" strip and glyphs; the manifest names the count. */
vktest::StoreArt& buttonArt (vktest::StoreArt& s, int frames, bool words = false)
{
    // The manifest entry is written only when the count differs from two, since two is the count
    // the button assumes without one.
    s.art.addPng ("button1x_png", vktest::stripImage (8, 4, { buttonCells.begin(), buttonCells.begin() + frames }));
    if (frames != 2)
        s.art.addJson ("common_json", "{ \"frames\": { \"button\": " + std::to_string (frames) + " } }");
    if (words)
        s.art.addPng ("words1x_png", vktest::stripImage (8, 4, vktest::cellColours (4)));
    s.build();
    return s;
}

// The name given to the constructor becomes the button text, the title and the description, and a
// new button has no art kit.
TEST (ArtButton, TextsAndDefaults)
{
    vk::ArtButton button ("Mid");
    EXPECT_EQ (button.getButtonText(), "Mid");
    EXPECT_EQ (button.getTitle(), "Mid");
    EXPECT_EQ (button.getDescription(), "Mid");
    EXPECT_EQ (button.artKit, nullptr);

    button.setSize (40, 20);
    // The accessibility handler is read while the button sits on the desktop through
    // vktest::OnDesktop.
    vktest::OnDesktop host (button);
    auto* handler = button.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getTitle(), "Mid");
    EXPECT_EQ (handler->getDescription(), "Mid");
}

TEST (ArtButton, StripFrames)
{
    struct Case
    {
        int frames;
        bool on, highlighted, down;
        int frame;
    };

    // With the default two frames there is no hover cell.
    const Case cases[] = {
        { 2, false, false, false, 0 }, { 2, false, true, false, 0 }, { 2, false, false, true, 1 },
        { 2, true, false, false, 1 },  { 2, true, true, false, 1 },  { 3, false, true, false, 2 },
        { 3, false, true, true, 1 },   { 3, true, true, false, 1 },  { 3, false, false, false, 0 },
        { 1, true, false, true, 0 },
    };

    // Each case is checked twice: once through the bare vk::buttonFrame rule and once by painting
    // a button whose strip has that many frames.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.frames << " frames, on " << c.on << " highlighted " << c.highlighted
                                         << " down " << c.down);
        EXPECT_EQ (vk::buttonFrame (c.frames, c.on, c.highlighted, c.down), c.frame);

        vktest::StoreArt s;
        vk::ArtButton button ("88");
        button.artKit = &buttonArt (s, c.frames).kit;
        button.setSize (60, 30);
        button.setToggleState (c.on, juce::dontSendNotification);

        const auto image = paintButton (button, c.highlighted, c.down);
        // The corner pixel must equal the cell exactly, which shows the cell is stretched over the
        // whole 60 by 30 button. The opposite corner at (57, 27) is matched by nearest colour
        // only, since the edge may be blended.
        EXPECT_EQ (image.getPixelAt (2, 2), buttonCells[(size_t) c.frame]) << "the cell fills the whole button";
        EXPECT_EQ (nearestCell (image.getPixelAt (57, 27), buttonCells), c.frame);
    }
}

TEST (ArtButton, GlyphLabelInTheMiddleBand)
{
    vktest::StoreArt s;
    vk::ArtButton button ("888");
    button.artKit = &buttonArt (s, 2).kit;
    button.setSize (100, 40);

    // Middle 80 % of the width and 40 % of the height: x 10..90, y 12..28.
    const auto area = vk::ArtButton::textArea ({ 0, 0, 100, 40 });
    EXPECT_FLOAT_EQ (area.getX(), 10.0f);
    EXPECT_FLOAT_EQ (area.getY(), 12.0f);
    EXPECT_FLOAT_EQ (area.getWidth(), 80.0f);
    EXPECT_FLOAT_EQ (area.getHeight(), 16.0f);

    struct Case
    {
        bool on, down;
        juce::Colour ink;
    };

    // Only the toggle state darkens the letters: a press alone keeps them light.
    const Case cases[] = {
        { false, false, vk::palette::text },
        { false, true, vk::palette::text },
        { true, false, vk::palette::background },
        { true, true, vk::palette::background },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "on " << c.on << " down " << c.down);
        button.setToggleState (c.on, juce::dontSendNotification);
        const auto image = paintButton (button, false, c.down);
        // The ink must show inside the band. It must not show in rows 0 to 10 above it or rows 29
        // to 39 below it. The rows at 11 and 28, next to the band's edges, are left unchecked.
        EXPECT_GT (countNear (image, { 10, 12, 80, 16 }, c.ink, 40), 15);
        EXPECT_EQ (countNear (image, { 0, 0, 100, 11 }, c.ink, 40), 0);
        EXPECT_EQ (countNear (image, { 0, 29, 100, 11 }, c.ink, 40), 0);
    }

    // A words cell that was never given, or is negative, also means glyph text.
    button.setToggleState (false, juce::dontSendNotification);
    // The two pairs are a negative cell with four cells, and cell 2 of a strip said to have zero
    // cells.
    for (const auto& [cell, cells] : { std::pair { -1, 4 }, { 2, 0 } })
    {
        vktest::StoreArt withWords;
        button.artKit = &buttonArt (withWords, 2, true).kit;
        button.setWords (cell, cells);
        EXPECT_GT (countNear (paintButton (button, false, false), { 10, 12, 80, 16 }, vk::palette::text, 40), 15);
    }
}

// The words strip has four opaque cells. Cells 0, 2 and 3 are each expected to cover the whole
// button.
TEST (ArtButton, WordsCellLabelsTheButton)
{
    const auto words = vktest::cellColours (4);

    for (const auto cell : { 0, 2, 3 })
    {
        vktest::StoreArt s;
        vk::ArtButton button ("Side");
        button.artKit = &buttonArt (s, 2, true).kit;
        button.setSize (60, 30);
        button.setWords (cell, 4);

        // The words cell (opaque here) is stretched over the whole button, with no text on top.
        const auto image = paintButton (button, false, false);
        // The centre pixel and the corner pixel must both equal the words cell exactly, so the
        // cell fills the button edge to edge.
        EXPECT_EQ (image.getPixelAt (30, 15), words[(size_t) cell]);
        EXPECT_EQ (image.getPixelAt (2, 2), words[(size_t) cell]);
        EXPECT_EQ (countNear (image, image.getBounds(), vk::palette::text, 40), 0);
    }
}

// The kit is either null or holds a words strip without any "button" strip. In both cases the
// look-and-feel draws the button, and the words cell set by setWords is not what shows.
TEST (ArtButton, LookAndFeelButtonWithoutItsPicture)
{
    vktest::StoreArt s;
    s.art.addPng ("words1x_png", vktest::stripImage (8, 4, vktest::cellColours (4)));
    s.build();
    vk::LookAndFeel lf;

    for (const auto* kit : { static_cast<const vk::ArtKit*> (nullptr), static_cast<const vk::ArtKit*> (&s.kit) })
    {
        vk::ArtButton button ("Both");
        button.setLookAndFeel (&lf);
        button.artKit = kit;
        button.setWords (1, 4);
        button.setSize (80, 30);

        for (const auto on : { false, true })
        {
            button.setToggleState (on, juce::dontSendNotification);
            const auto image = paintButton (button, false, false);
            // A pixel near the top edge shows the look-and-feel's fill: accent when on, panel when
            // off. The label then takes the contrasting ink.
            EXPECT_EQ (image.getPixelAt (40, 4), on ? vk::palette::accent : vk::palette::panel);
            EXPECT_GT (countNear (image, { 10, 5, 60, 20 }, on ? vk::palette::background : vk::palette::text, 40), 10);
        }

        button.setLookAndFeel (nullptr);
    }
}
} // namespace
