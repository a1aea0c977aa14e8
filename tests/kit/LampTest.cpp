/*
 * Checks vk::Lamp: how setState drives its state, description and repaints, that accessibility
 * clients see it as static text, and how it paints. With usable art it shows one cell of the
 * "lamp" strip; otherwise it draws a disc with a halo and a ring. Each table is walked in order on
 * one lamp and one RepaintCounter, so whether a row repaints depends on what the row before it
 * left.
 */
#include "WidgetRig.h"

#include "kit/Lamp.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>

namespace
{
using vktest::colourDistance;
using vktest::nearestCell;

TEST (Lamp, DescriptionsAndRepaints)
{
    vk::Lamp lamp ("Power");
    EXPECT_EQ (lamp.getTitle(), "Power");
    EXPECT_EQ (lamp.getDescription(), "Power: off");
    EXPECT_EQ (lamp.state, 0);
    EXPECT_FALSE (vktest::interceptsClicks (lamp).first);

    // The count is read before and after each setState, so each row sees only the repaints caused
    // by its own call.
    auto& repaints = vktest::RepaintCounter::install (lamp);

    struct Step
    {
        int state;
        const char* words;
        const char* description;
        bool repaints;
    };

    // The word does not follow the state: a lit lamp set without words still reads "off".
    const Step steps[] = {
        { 0, "", "Power: off", false },  { 2, "", "Power: off", true },      { 2, "", "Power: off", false },
        { 2, "Ready", "Power: Ready", true }, { 2, "Ready", "Power: Ready", false }, { 1, "Ready", "Power: Ready", true },
        { -1, "Fault", "Power: Fault", true },
    };

    // A row repaints only when its state or words differ from the previous row's. So { 2, "" }
    // after { 0, "" } repaints, and the identical row that follows does not.
    for (const auto& step : steps)
    {
        SCOPED_TRACE (testing::Message() << step.state << " '" << step.words << "'");
        const auto before = repaints.count;
        lamp.setState (step.state, step.words);
        EXPECT_EQ (lamp.state, step.state);
        EXPECT_EQ (lamp.getDescription(), step.description);
        EXPECT_EQ (repaints.count - before, step.repaints ? 1 : 0);
    }
}

TEST (Lamp, IsStaticTextToAccessibilityClients)
{
    vk::Lamp lamp ("Power");
    // The lambda sets words so the helper can watch the description become "Power: Ready" while
    // the title stays "Power".
    vktest::expectStaticText (lamp, [&] { lamp.setState (2, "Ready"); }, "Power", "Power: Ready");
}

TEST (Lamp, StripFrames)
{
    struct Case
    {
        const char* manifest;
        int strip;
        std::vector<std::pair<int, int>> stateToFrame;
    };

    // With no manifest the strip is split into three frames. States below zero or past the last
    // frame show the last frame: with 4 frames both 7 and -5 give frame 3, and with 2 frames
    // states 2 and 3 give frame 1.
    const Case cases[] = {
        { "", 3, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 7, 2 }, { -1, 2 } } },
        { R"({ "frames": { "lamp": 4 } })", 4, { { 0, 0 }, { 2, 2 }, { 7, 3 }, { -5, 3 } } },
        { R"({ "frames": { "lamp": 2 } })", 2, { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 1 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.manifest);
        const auto colours = vktest::cellColours (c.strip);
        vktest::StoreArt s;
        s.art.addPng ("lamp1x_png", vktest::stripImage (6, 6, colours));
        // An empty manifest string adds no common_json entry, which exercises the default frame
        // count.
        if (*c.manifest != 0)
            s.art.addJson ("common_json", c.manifest);
        s.build();

        vk::Lamp lamp ("Power");
        lamp.artKit = &s.kit;
        lamp.setSize (30, 12);

        for (const auto& [state, frame] : c.stateToFrame)
        {
            lamp.state = state;
            const auto image = vktest::paintOverBlack (lamp);
            EXPECT_EQ (nearestCell (image.getPixelAt (15, 6), colours), frame) << "state " << state;
            // Each 6 by 6 cell is stretched over the 30 by 12 lamp, so even a corner pixel carries
            // the frame's colour.
            EXPECT_EQ (image.getPixelAt (1, 1), colours[(size_t) frame]) << "the cell fills the whole lamp";
        }
    }
}

TEST (Lamp, DrawnDiscGeometry)
{
    struct Case
    {
        juce::Rectangle<float> bounds, disc;
    };

    // The disc is a centred square 0.76 times the shorter side. For 40 by 20 that is 20 x 0.76 =
    // 15.2, at x = (40 - 15.2) / 2 = 12.4. For 50 by 50 at (5, 10) it is 38 across, starting at 5
    // + 6 = 11. A zero width gives a zero-sized disc at the centre (0, 5).
    const Case cases[] = {
        { { 0, 0, 40, 20 }, { 12.4f, 2.4f, 15.2f, 15.2f } },
        { { 0, 0, 20, 40 }, { 2.4f, 12.4f, 15.2f, 15.2f } },
        { { 5, 10, 50, 50 }, { 11.0f, 16.0f, 38.0f, 38.0f } },
        { { 0, 0, 0, 10 }, { 0.0f, 5.0f, 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        const auto disc = vk::Lamp::discBounds (c.bounds);
        EXPECT_NEAR (disc.getX(), c.disc.getX(), 1.0e-4f);
        EXPECT_NEAR (disc.getY(), c.disc.getY(), 1.0e-4f);
        EXPECT_NEAR (disc.getWidth(), c.disc.getWidth(), 1.0e-4f);
        EXPECT_NEAR (disc.getHeight(), c.disc.getHeight(), 1.0e-4f);
    }
}

TEST (Lamp, DrawnLookWithoutUsableArt)
{
    // 40 by 20: the disc spans x 12.4..27.6, the halo (20.8 across) x 9.6..30.4, the ring 1.2 thick.
    vktest::StoreArt empty;
    empty.art.add ("lamp1x_png", "not a picture"); // listed, but its strip cannot be drawn
    empty.build();

    struct Case
    {
        int state;
        juce::Colour colour;
    };

    // States 1 and 2 have their own colours, 3 and -1 both fall to the accent, and the unlit 0
    // uses the outline colour.
    const Case cases[] = {
        { 0, vk::palette::outline }, { 1, vk::palette::warning }, { 2, vk::palette::good },
        { 3, vk::palette::accent },  { -1, vk::palette::accent },
    };

    // A null kit and a kit whose strip cannot be decoded must both fall back to the same drawn
    // disc.
    for (const auto* kit : { static_cast<const vk::ArtKit*> (nullptr), static_cast<const vk::ArtKit*> (&empty.kit) })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "state " << c.state << (kit != nullptr ? " with an unusable kit" : ""));
            vk::Lamp lamp ("Power");
            lamp.artKit = kit;
            lamp.setSize (40, 20);
            lamp.state = c.state;
            const auto image = vktest::paintOverBlack (lamp);

            // (20, 10) is the disc centre. (6, 10) lies left of the halo's 9.6 edge, so the black
            // canvas shows there.
            EXPECT_LE (colourDistance (image.getPixelAt (20, 10), c.colour), 2);
            EXPECT_EQ (image.getPixelAt (6, 10), juce::Colours::black);

            // Just outside the disc: the halo, a quarter of the colour over the canvas, or nothing when unlit.
            const auto halo = c.state == 0 ? juce::Colours::black
                                           : juce::Colours::black.interpolatedWith (c.colour, 0.25f);
            EXPECT_LE (colourDistance (image.getPixelAt (10, 10), halo), 3);

            // The ring darkens the disc's edge.
            const auto edge = image.getPixelAt (12, 10);
            // Column 12 straddles the disc's 12.4 edge, inside the 1.2-thick ring, so it must
            // differ clearly from the fill.
            EXPECT_GT (colourDistance (edge, c.colour), 15);
            EXPECT_LT (edge.getBrightness(), c.colour.getBrightness());
        }
    }
}
} // namespace
