/*
 * Checks vk::LookAndFeel: its fonts, its colour table, and how it paints knobs, push buttons and
 * toggles. Each is painted from strip art in an ArtKit when possible and drawn otherwise. Each art
 * test builds a StoreArt holding PNG strips and an optional common_json manifest, whose "frames"
 * entry sets how many cells a strip holds. The test then points the look-and-feel's artKit at the
 * built kit and paints onto a black canvas. Probed pixels are matched to strip cells with
 * nearestCell, or to palette colours with colourDistance. The StoreArt is declared before the
 * look-and-feel in each scope, so the kit outlives the pointer to it.
 */
#include "support/TestArt.h"

#include "kit/ArtStore.h"
#include "kit/LookAndFeel.h"
#include "kit/Manifest.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>

namespace
{
using vktest::colourDistance;
using vktest::countNear;
using vktest::nearestCell;
using vktest::solidImage;
using vktest::stripImage;

constexpr float pi = juce::MathConstants<float>::pi;
// The default sweep of plus and minus 150 degrees, in radians, leaves a 60-degree gap at the
// bottom of the knob.
const float knobStart = -150.0f * pi / 180.0f;
const float knobEnd = 150.0f * pi / 180.0f;

using vktest::StoreArt;

// Starting from opaque black means any pixel the look-and-feel leaves unpainted reads exactly as
// black.
juce::Image opaqueCanvas (int w, int h)
{
    return solidImage (w, h, juce::Colours::black);
}

// Paints one rotary slider filling a size by size canvas at proportion pos, with the given start
// and end angles.
juce::Image paintKnob (vk::LookAndFeel& lf, juce::Slider& slider, float pos, int size = 40,
                       float start = knobStart, float end = knobEnd)
{
    auto image = opaqueCanvas (size, size);
    juce::Graphics g (image);
    lf.drawRotarySlider (g, 0, 0, size, size, pos, start, end, slider);
    return image;
}

//==============================================================================
TEST (Fonts, PixelHeightAndStyle)
{
    // Both fonts take the requested height exactly and use the default sans-serif typeface; only
    // the bold one is bold.
    for (const auto height : { 9.0f, 14.0f, 26.0f })
    {
        const auto plain = vk::plainFont (height);
        const auto bold = vk::boldFont (height);
        EXPECT_FLOAT_EQ (plain.getHeight(), height);
        EXPECT_FLOAT_EQ (bold.getHeight(), height);
        EXPECT_FALSE (plain.isBold());
        EXPECT_TRUE (bold.isBold());
        EXPECT_EQ (plain.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_EQ (bold.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    }
}

TEST (LookAndFeel, MapsTheFrameworkColoursOntoThePalette)
{
    // On a fresh look-and-feel, which has no art kit, each colour id must give exactly the listed
    // ARGB value.
    const std::pair<int, juce::uint32> table[] = {
        { 0x1005700, 0xff1f1d1b }, { 0x1001311, 0xffff7a3d }, { 0x1001312, 0xff8a4a2a },
        { 0x1001300, 0xfff2e9dc }, { 0x1001400, 0xfff2e9dc }, { 0x1001500, 0x00000000 },
        { 0x1001700, 0x00000000 }, { 0x1000281, 0xfff2e9dc }, { 0x1000100, 0xff2a2724 },
        { 0x1000101, 0xffff7a3d }, { 0x1000102, 0xfff2e9dc }, { 0x1000103, 0xff1f1d1b },
        { 0x1006501, 0xfff2e9dc }, { 0x1006502, 0xffff7a3d }, { 0x1000b00, 0xff2a2724 },
        { 0x1000a00, 0xfff2e9dc }, { 0x1000c00, 0xff4a453f }, { 0x1000700, 0xff2a2724 },
        { 0x1000600, 0xfff2e9dc }, { 0x1000900, 0xffff7a3d }, { 0x1000800, 0xff1f1d1b },
    };

    vk::LookAndFeel lf;
    EXPECT_EQ (lf.artKit, nullptr);

    for (const auto& [id, argb] : table)
        EXPECT_EQ (lf.findColour (id).getARGB(), argb) << std::hex << id;
}

TEST (LookAndFeel, TextBoxesAndLabelsUseTheKitsFonts)
{
    vk::LookAndFeel lf;
    juce::Slider slider;
    // createSliderTextBox returns a raw pointer the caller owns, so the unique_ptr deletes it.
    std::unique_ptr<juce::Label> box (lf.createSliderTextBox (slider));
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 14.0f);
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);

    juce::Label label;
    label.setFont (vk::boldFont (23.0f));
    // getLabelFont hands back the label's own font, keeping its 23-pixel height and bold style.
    EXPECT_FLOAT_EQ (lf.getLabelFont (label).getHeight(), 23.0f);
    EXPECT_TRUE (lf.getLabelFont (label).isBold());
}

//==============================================================================
TEST (LookAndFeel, FilmstripKnobFrameRoundsHalvesToEven)
{
    struct Case
    {
        int count;
        float pos;
        int frame;
    };

    // The frame is pos x (count - 1), rounded half to even. With 10 frames, 0.5 gives 4.5 and
    // rounds to 4, 0.7 gives 6.3 and 0.75 gives 6.75. With 8 frames, 0.5 gives 3.5 and rounds to
    // 4. With 3 frames, 0.25 and 0.75 give 0.5 and 1.5, which round to 0 and 2.
    const Case cases[] = {
        { 10, 0.0f, 0 }, { 10, 0.5f, 4 }, { 10, 1.0f, 9 }, { 8, 0.5f, 4 },
        { 10, 0.7f, 6 }, { 10, 0.75f, 7 }, { 3, 0.25f, 0 }, { 3, 0.75f, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.count << " frames at " << c.pos);
        StoreArt s;
        const auto colours = vktest::cellColours (c.count);
        s.art.addPng ("knob1x_png", stripImage (4, 4, colours))
            .addJson ("common_json", "{ \"frames\": { \"knob\": " + std::to_string (c.count) + " } }");
        s.build();

        vk::LookAndFeel lf;
        lf.artKit = &s.kit;
        juce::Slider slider;
        const auto image = paintKnob (lf, slider, c.pos);

        // (20, 20) is the knob centre, where the chosen cell shows.
        EXPECT_EQ (nearestCell (image.getPixelAt (20, 20), colours), c.frame);
        EXPECT_EQ (image.getPixelAt (3, 20), juce::Colours::black); // the art fills the 6-pixel inset area only
        EXPECT_NE (image.getPixelAt (8, 20), juce::Colours::black);
    }
}

TEST (LookAndFeel, KnobArtNameComesFromTheSliderProperty)
{
    StoreArt s;
    const auto colours = vktest::cellColours (3);
    s.art.addPng ("dial1x_png", stripImage (4, 4, colours))
        .addPng ("knob1x_png", solidImage (4, 4, juce::Colours::white))
        .addJson ("common_json", R"({ "frames": { "dial": 3 } })");
    s.build();

    vk::LookAndFeel lf;
    lf.artKit = &s.kit;

    juce::Slider slider;
    EXPECT_EQ (paintKnob (lf, slider, 0.5f).getPixelAt (20, 20), juce::Colours::white);

    // The property names the art entry to use in place of the knob art. The dial strip has three
    // frames, so pos 1 shows frame 2.
    slider.getProperties().set ("vkKnobArt", "dial");
    EXPECT_EQ (nearestCell (paintKnob (lf, slider, 1.0f).getPixelAt (20, 20), colours), 2);

    // A name the kit lacks gives the vector knob: its body is the panel colour.
    slider.getProperties().set ("vkKnobArt", "nothing");
    EXPECT_LE (colourDistance (paintKnob (lf, slider, 0.5f, 100).getPixelAt (50, 50), vk::palette::panel), 2);
}

TEST (LookAndFeel, SingleFrameKnobArtIsTurned)
{
    auto picture = solidImage (10, 10, juce::Colours::blue);
    picture.clear ({ 0, 0, 10, 5 }, juce::Colours::red);

    // Having no manifest, or a frame count of 1, 0 or -2, all make the whole picture a single
    // frame that is rotated rather than stepped through.
    for (const auto* frames : { "", R"({ "frames": { "knob": 1 } })", R"({ "frames": { "knob": 0 } })",
                                R"({ "frames": { "knob": -2 } })" })
    {
        SCOPED_TRACE (frames);
        StoreArt s;
        s.art.addPng ("knob1x_png", picture);
        if (*frames != 0)
            s.art.addJson ("common_json", frames);
        s.build();

        vk::LookAndFeel lf;
        lf.artKit = &s.kit;
        juce::Slider slider;

        // Start 0 and end pi: the value's proportion is the turn in half-turns.
        const auto upright = paintKnob (lf, slider, 0.0f, 40, 0.0f, pi);
        // Red fills the picture's top half and blue its bottom, so probes above and below the
        // centre reveal the turn. pos 1 over a 0..pi sweep turns it half a turn and swaps them.
        EXPECT_LE (colourDistance (upright.getPixelAt (20, 10), juce::Colours::red), 2);
        EXPECT_LE (colourDistance (upright.getPixelAt (20, 30), juce::Colours::blue), 2);

        const auto turned = paintKnob (lf, slider, 1.0f, 40, 0.0f, pi);
        EXPECT_LE (colourDistance (turned.getPixelAt (20, 10), juce::Colours::blue), 2);
        EXPECT_LE (colourDistance (turned.getPixelAt (20, 30), juce::Colours::red), 2);

        // The square sits centred in a wide area, sized by its height.
        auto wide = opaqueCanvas (80, 40);
        juce::Graphics g (wide);
        // (20, 20) falls outside the drawn art and stays black, while (40, 10) sits in the red
        // upper half of the centred square.
        lf.drawRotarySlider (g, 0, 0, 80, 40, 0.0f, 0.0f, pi, slider);
        EXPECT_EQ (wide.getPixelAt (20, 20), juce::Colours::black);
        EXPECT_LE (colourDistance (wide.getPixelAt (40, 10), juce::Colours::red), 2);
    }
}

TEST (LookAndFeel, DisabledArtKnobIsVeiled)
{
    StoreArt s;
    const auto colours = vktest::cellColours (2);
    s.art.addPng ("knob1x_png", stripImage (4, 4, colours)).addJson ("common_json", R"({ "frames": { "knob": 2 } })");
    s.build();

    vk::LookAndFeel lf;
    lf.artKit = &s.kit;
    juce::Slider slider;
    slider.setEnabled (false);

    const auto image = paintKnob (lf, slider, 1.0f);
    // A disabled knob is veiled by blending its frame colour 55% of the way toward the background;
    // the inset margin stays unpainted.
    const auto expected = colours[1].interpolatedWith (vk::palette::background, 0.55f);
    EXPECT_LE (colourDistance (image.getPixelAt (20, 20), expected), 3);
    EXPECT_EQ (image.getPixelAt (3, 20), juce::Colours::black);
}

TEST (LookAndFeel, VectorKnobFallback)
{
    // 100 by 100: centre (50, 50), track radius about 40.9, body radius about 32.3.
    struct Case
    {
        bool enabled;
        float pos;
        juce::Colour left, right;
    };

    // The left probe (9, 50) lies on the arc before mid-range and the right probe (90, 50) after
    // it, so at 0.5 only the left one is inside the value arc. When disabled, the value arc and
    // track turn textDim and outline.
    const Case cases[] = {
        { true, 0.5f, vk::palette::accent, vk::palette::accentDim },
        { false, 0.5f, vk::palette::textDim, vk::palette::outline },
        { true, 0.0f, vk::palette::accentDim, vk::palette::accentDim }, // no value arc at 0
        { true, 1.0f, vk::palette::accent, vk::palette::accent },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "enabled " << c.enabled << " pos " << c.pos);

        // A null kit and an empty kit must both give the vector knob. The empty kit is allocated
        // here and owned by the unique_ptr, which also accepts the null.
        for (auto* kit : { static_cast<vk::ArtKit*> (nullptr), new vk::ArtKit() })
        {
            std::unique_ptr<vk::ArtKit> owned (kit);
            vk::LookAndFeel lf;
            lf.artKit = kit;
            juce::Slider slider;
            slider.setEnabled (c.enabled);

            const auto image = paintKnob (lf, slider, c.pos, 100);
            EXPECT_LE (colourDistance (image.getPixelAt (9, 50), c.left), 2);
            EXPECT_LE (colourDistance (image.getPixelAt (90, 50), c.right), 2);
            EXPECT_LE (colourDistance (image.getPixelAt (50, 50), vk::palette::panel), 2);
            EXPECT_EQ (image.getPixelAt (50, 90), juce::Colours::black); // the gap at the bottom of the arc
        }
    }

    // The pointer turns with the value: up at the middle of the range, right at +90 degrees.
    vk::LookAndFeel lf;
    juce::Slider slider;
    // The default sweep's middle angle is 0, so the pointer crosses (50, 29). A sweep from -pi/2
    // to 1.5 pi has its middle at pi/2, so the pointer crosses (71, 50) and (50, 29) is
    // body-coloured.
    EXPECT_LE (colourDistance (paintKnob (lf, slider, 0.5f, 100).getPixelAt (50, 29), vk::palette::text), 2);
    const auto right = paintKnob (lf, slider, 0.5f, 100, -pi / 2.0f, pi * 1.5f);
    EXPECT_LE (colourDistance (right.getPixelAt (71, 50), vk::palette::text), 2);
    EXPECT_LE (colourDistance (right.getPixelAt (50, 29), vk::palette::panel), 2);
}

//==============================================================================
juce::Colour buttonCentre (vk::LookAndFeel& lf, juce::Button& button, bool highlighted, bool down,
                           juce::Colour passed = juce::Colours::red)
{
    // Only the background is painted, onto black at the button's size. The centre pixel is what
    // identifies the cell or fill that was drawn.
    auto image = opaqueCanvas (button.getWidth(), button.getHeight());
    juce::Graphics g (image);
    lf.drawButtonBackground (g, button, passed, highlighted, down);
    return image.getPixelAt (button.getWidth() / 2, button.getHeight() / 2);
}

TEST (LookAndFeel, ButtonArtFrameChoice)
{
    struct Case
    {
        int count;
        bool on, highlighted, down;
        int frame;
    };

    // Without a manifest the strip has two frames. With two, frame 1 shows when the button is on
    // or down, and highlight is ignored. With three, a highlighted button that is neither on nor
    // down shows frame 2, on or down shows 1, and otherwise 0. A single frame is always 0.
    const Case cases[] = {
        { 2, false, false, false, 0 }, { 2, false, true, false, 0 }, { 2, false, false, true, 1 },
        { 2, true, false, false, 1 },  { 2, true, true, true, 1 },   { 3, false, true, false, 2 },
        { 3, true, true, false, 1 },   { 3, false, true, true, 1 },  { 3, false, false, false, 0 },
        { 1, true, false, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.count << " frames, on " << c.on << " highlighted " << c.highlighted
                                         << " down " << c.down);
        StoreArt s;
        const auto colours = vktest::cellColours (c.count);
        s.art.addPng ("button1x_png", stripImage (4, 4, colours));
        // The manifest is left out for two frames, to exercise the default count.
        if (c.count != 2)
            s.art.addJson ("common_json", "{ \"frames\": { \"button\": " + std::to_string (c.count) + " } }");
        s.build();

        vk::LookAndFeel lf;
        lf.artKit = &s.kit;
        juce::TextButton button;
        button.setBounds (0, 0, 40, 20);
        button.setToggleState (c.on, juce::dontSendNotification);

        EXPECT_EQ (nearestCell (buttonCentre (lf, button, c.highlighted, c.down), colours), c.frame);
    }
}

TEST (LookAndFeel, ButtonFallbackIsARoundedRectangle)
{
    struct Case
    {
        bool on, highlighted, down;
        juce::Colour fill;
    };

    // Off is the panel colour and on is the accent. Down darkens by 0.2 and wins over highlight,
    // which otherwise brightens by 0.08.
    const Case cases[] = {
        { false, false, false, vk::palette::panel },
        { true, false, false, vk::palette::accent },
        { false, false, true, vk::palette::panel.darker (0.2f) },
        { true, true, true, vk::palette::accent.darker (0.2f) },
        { false, true, false, vk::palette::panel.brighter (0.08f) },
    };

    vk::LookAndFeel lf;
    juce::TextButton button;
    button.setBounds (0, 0, 40, 20);

    for (const auto& c : cases)
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        // Painting with red and then blue must give the same fill, showing the fill never depends
        // on the colour passed in.
        EXPECT_EQ (buttonCentre (lf, button, c.highlighted, c.down, juce::Colours::red).getARGB(), c.fill.getARGB());
        EXPECT_EQ (buttonCentre (lf, button, c.highlighted, c.down, juce::Colours::blue).getARGB(), c.fill.getARGB());
    }

    auto image = opaqueCanvas (40, 20);
    juce::Graphics g (image);
    lf.drawButtonBackground (g, button, juce::Colours::red, false, false);
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colours::black);              // rounded corner
    EXPECT_LE (colourDistance (image.getPixelAt (20, 1), vk::palette::outline), 40);
}

//==============================================================================
juce::Image paintToggle (vk::LookAndFeel& lf, juce::ToggleButton& button, bool highlighted = false, bool down = false)
{
    // Paints only the toggle, at the button's own size, onto black.
    auto image = opaqueCanvas (button.getWidth(), button.getHeight());
    juce::Graphics g (image);
    lf.drawToggleButton (g, button, highlighted, down);
    return image;
}

TEST (LookAndFeel, ToggleArtShowsItsStateAndLettersOnlyWithoutPanelArt)
{
    // Two distinct cell colours, so each probe shows which cell was drawn.
    const auto colours = std::vector<juce::Colour> { juce::Colour (0xff203040), juce::Colour (0xff402030) };

    for (const bool withPanel : { false, true })
    {
        SCOPED_TRACE (withPanel ? "with panel art" : "without panel art");
        StoreArt s;
        s.art.addPng ("toggle1x_png", stripImage (8, 8, colours));
        if (withPanel)
            s.art.addPng ("panel1x_png", solidImage (4, 4, juce::Colours::grey));
        s.build();

        vk::LookAndFeel lf;
        lf.artKit = &s.kit;
        juce::ToggleButton button ("88");
        button.setBounds (0, 0, 80, 40);

        for (const bool on : { false, true })
        {
            button.setToggleState (on, juce::dontSendNotification);
            const auto image = paintToggle (lf, button);
            const auto frame = colours[on ? 1 : 0];
            // The chosen cell covers the whole 80 by 40 button, from corner to corner.
            EXPECT_EQ (image.getPixelAt (2, 2), frame);
            EXPECT_EQ (image.getPixelAt (77, 37), frame);

            // Letters in the text colour are drawn only when the kit has no panel art.
            const auto letters = countNear (image, { 0, 0, 80, 40 }, vk::palette::text);
            if (withPanel)
                EXPECT_EQ (letters, 0);
            else
                EXPECT_GT (letters, 10);

            // Letters stay inside the middle band of the button.
            EXPECT_EQ (countNear (image, { 0, 0, 80, 11 }, vk::palette::text, 60), 0);
        }

        button.setToggleState (false, juce::dontSendNotification);
        // Hovering tints the off cell 8% toward the text colour. Hovering while down draws the
        // cell untinted.
        const auto hovered = paintToggle (lf, button, true, false).getPixelAt (4, 4);
        EXPECT_LE (colourDistance (hovered, colours[0].interpolatedWith (vk::palette::text, 0.08f)), 2);
        EXPECT_EQ (paintToggle (lf, button, true, true).getPixelAt (4, 4), colours[0]);
    }
}

TEST (LookAndFeel, ToggleWithASingleFrameStaysOnIt)
{
    StoreArt s;
    s.art.addPng ("toggle1x_png", solidImage (8, 8, juce::Colours::green))
        .addPng ("panel1x_png", solidImage (4, 4, juce::Colours::grey))
        .addJson ("common_json", R"({ "frames": { "toggle": 1 } })");
    s.build();

    vk::LookAndFeel lf;
    lf.artKit = &s.kit;
    juce::ToggleButton button;
    button.setBounds (0, 0, 20, 20);
    button.setToggleState (true, juce::dontSendNotification);
    // With a single frame, the on state still shows that frame.
    EXPECT_EQ (paintToggle (lf, button).getPixelAt (10, 10), juce::Colours::green);
}

TEST (LookAndFeel, ToggleWithoutArtIsDrawnAsAPushButton)
{
    StoreArt s;
    s.art.addPng ("button1x_png", stripImage (8, 8, { juce::Colour (0xff203040), juce::Colour (0xff402030) }));
    s.build();

    const vk::ArtKit none;

    // Without toggle art, the toggle is drawn like a push button. It uses the button strip's cell
    // for its state when that art exists, and otherwise panel when off and accent when on. Letters
    // take the background colour when on and the text colour when off.
    for (const vk::ArtKit* kit : { &none, static_cast<const vk::ArtKit*> (&s.kit) })
    {
        vk::LookAndFeel lf;
        lf.artKit = kit;
        juce::ToggleButton button ("88");
        button.setBounds (0, 0, 80, 40);

        for (const bool on : { false, true })
        {
            button.setToggleState (on, juce::dontSendNotification);
            const auto image = paintToggle (lf, button);
            const auto expectedFill = kit == &s.kit ? juce::Colour (on ? 0xff402030 : 0xff203040)
                                                    : (on ? vk::palette::accent : vk::palette::panel);
            EXPECT_EQ (image.getPixelAt (8, 8).getARGB(), expectedFill.getARGB());

            const auto letters = on ? vk::palette::background : vk::palette::text;
            EXPECT_GT (countNear (image, { 20, 5, 40, 30 }, letters), 10);
        }
    }
}

TEST (LookAndFeel, ToggleFallbackUsesASubclasssButtonBackground)
{
    struct Green : vk::LookAndFeel
    {
        // The fallback toggle path calls drawButtonBackground through the look-and-feel, so this
        // override's green fill must show inside the toggle.
        void drawButtonBackground (juce::Graphics& g, juce::Button&, const juce::Colour&, bool, bool) override
        {
            g.fillAll (juce::Colours::green);
        }
    };

    Green lf;
    juce::ToggleButton button;
    button.setBounds (0, 0, 40, 20);
    EXPECT_EQ (paintToggle (lf, button).getPixelAt (2, 10), juce::Colours::green);
}
} // namespace
