/*
 * Draws demo art in code and a board holding every kit widget, then saves pictures of the board
 * for a person to look at: without art, and with art at 1x and 2x. A few sampled pixels tell the
 * drawn look from the art look. `DemoArt` parses the embedded common manifest first, so its strips
 * have the frame counts and glyph order the kit will read. `Board` binds its widgets to the rig's
 * parameter tree, so the host's gain set before the boards are made shows in the knob's readout.
 */
#include "WidgetRig.h"

#include "face/EmbeddedResources.h"
#include "kit/ButtonGroup.h"
#include "kit/Knob.h"
#include "kit/Lamp.h"
#include "kit/Lane.h"
#include "kit/LookAndFeel.h"
#include "kit/Manifest.h"
#include "kit/Palette.h"
#include "kit/Selector.h"
#include "kit/ValueWindow.h"

#include <gtest/gtest.h>

// Pictures of every kit widget, with the kit's art and without, written into the build folder for a
// person to look at. The art is drawn here to the shipped common manifest's frame counts and glyph order.
namespace
{
// These colours are also read back by the test: green at the lamp, the glass tint at the value
// window, and amber to find the readout's ink.
const juce::Colour litAmber (0xffffb02e);
const juce::Colour litGreen (0xff5fe06a);
const juce::Colour glassTint (0xff101a16);

using Painter = std::function<void (juce::Graphics&, juce::Rectangle<float> cell, int index)>;

/** A horizontal strip of cells cellW by cellH design pixels, drawn at a density. */
juce::Image drawStrip (int cells, int cellW, int cellH, int scale, const Painter& paintCell)
{
    // The image is cells × cellW × scale wide and starts cleared to transparent. For example,
    // three 24 × 24 lamp cells at 2x give 144 × 48.
    juce::Image image (juce::Image::ARGB, cells * cellW * scale, cellH * scale, true);
    juce::Graphics g (image);
    // The scale lets every painter work in design pixels whatever the density.
    g.addTransform (juce::AffineTransform::scale ((float) scale));

    for (int i = 0; i < cells; ++i)
        paintCell (g, juce::Rectangle<float> ((float) (i * cellW), 0.0f, (float) cellW, (float) cellH), i);

    return image;
}

void lampCell (juce::Graphics& g, juce::Rectangle<float> r, int i)
{
    // Cell i takes `colours[i]`: 0 is unlit, 1 amber, 2 green.
    const juce::Colour colours[] = { juce::Colour (0xff3a3532), litAmber, litGreen };
    const auto disc = r.reduced (r.getWidth() * 0.18f);

    // Lit cells get a glow that fades to clear from the centre outwards; the unlit cell has none.
    if (i > 0)
    {
        g.setGradientFill (juce::ColourGradient (colours[i].withAlpha (0.55f), r.getCentre(),
                                                 colours[i].withAlpha (0.0f), r.getTopLeft(), true));
        g.fillEllipse (r);
    }

    // The gradient's centre is moved up and left of the disc's centre, giving the disc an
    // off-centre highlight.
    g.setGradientFill (juce::ColourGradient (colours[i].brighter (0.6f), disc.getCentre().translated (-2.0f, -2.0f),
                                             colours[i].darker (0.5f), disc.getBottomRight(), true));
    g.fillEllipse (disc);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawEllipse (disc, 1.0f);
}

void bezelPicture (juce::Graphics& g, juce::Rectangle<float> r, int)
{
    g.setColour (juce::Colour (0xff5a544c));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (glassTint);
    g.fillRoundedRectangle (r.reduced (2.0f), 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    // A faint white sheen over the top 40 % of the glass.
    g.fillRoundedRectangle (r.reduced (2.0f).removeFromTop (r.getHeight() * 0.4f), 3.0f);
}

void knobPicture (juce::Graphics& g, juce::Rectangle<float> r, int)
{
    const auto body = r.reduced (2.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd8d2c8), body.getTopLeft(),
                                             juce::Colour (0xff4c4640), body.getBottomRight(), false));
    g.fillEllipse (body);
    g.setColour (juce::Colour (0xff2a2622));
    g.fillEllipse (body.reduced (7.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8a8278), body.getCentre().translated (0.0f, -12.0f),
                                             juce::Colour (0xff3a3530), body.getCentre().translated (0.0f, 14.0f), false));
    g.fillEllipse (body.reduced (9.0f));
    g.setColour (vk::palette::accent);
    // The accent pointer stands upright at the top of the knob face.
    g.fillRoundedRectangle (r.getCentreX() - 2.0f, body.getY() + 10.0f, 4.0f, 14.0f, 2.0f);
}

void buttonCell (juce::Graphics& g, juce::Rectangle<float> r, int i)
{
    const auto face = r.reduced (1.5f);
    // Cell 0 gets a grey face and every other cell an accent face.
    g.setGradientFill (juce::ColourGradient (i == 0 ? juce::Colour (0xff57514a) : vk::palette::accent.brighter (0.2f),
                                             face.getTopLeft(),
                                             i == 0 ? juce::Colour (0xff2c2824) : vk::palette::accent.darker (0.4f),
                                             face.getBottomLeft(), false));
    g.fillRoundedRectangle (face, 5.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (face, 5.0f, 1.0f);
}

void wordsCell (juce::Graphics& g, juce::Rectangle<float> r, int i)
{
    const char* words[] = { "BOTH", "MID", "SIDE" };
    g.setColour (juce::Colour (0xfff7efe2));
    g.setFont (vk::boldFont (r.getHeight() * 0.42f));
    g.drawText (words[i], r, juce::Justification::centred, false);
}

void selectorCell (juce::Graphics& g, juce::Rectangle<float> r, int i)
{
    g.setColour (juce::Colour (0xff24211e));
    g.fillRoundedRectangle (r.reduced (1.0f), 6.0f);
    const auto dial = r.withWidth (r.getHeight()).reduced (5.0f);
    g.setColour (juce::Colour (0xff6a6258));
    g.fillEllipse (dial);
    // Cells 0, 1 and 2 turn the pointer to −0.7, 0 and 0.7 radians.
    const auto angle = -0.7f + 0.7f * (float) i;
    juce::Path pointer;
    // The pointer is built around the origin, then rotated and moved to the dial's centre.
    pointer.addRoundedRectangle (-1.5f, -dial.getHeight() * 0.45f, 3.0f, dial.getHeight() * 0.35f, 1.5f);
    g.setColour (vk::palette::accent);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (dial.getCentreX(), dial.getCentreY()));
    g.setColour (vk::palette::text);
    g.setFont (vk::boldFont (r.getHeight() * 0.4f));
    const char* names[] = { "BOTH", "MID", "SIDE" };
    // The name sits to the right of the square the dial occupies.
    g.drawText (names[i], r.withTrimmedLeft (r.getHeight()), juce::Justification::centredLeft, false);
}

Painter glyphCell (const juce::String& order)
{
    // The order is captured by value, so the painter keeps working after the caller's string is
    // gone.
    return [order] (juce::Graphics& g, juce::Rectangle<float> r, int i) {
        // Fitted, so wide letters are squeezed into their narrow cell instead of dropped.
        g.setColour (litAmber);
        g.setFont (vk::boldFont (r.getHeight() * 0.8f));
        // A horizontal scale down to 0.4 is allowed before the text would be dropped.
        g.drawFittedText (juce::String::charToString (order[i]), r.toNearestInt(), juce::Justification::centred, 1, 0.4f);
    };
}

std::string commonManifest()
{
    int size = 0;
    const auto* data = findEmbeddedResource ("common_json", size);
    // A failed lookup gives an empty manifest rather than reading from null.
    return data != nullptr ? std::string (data, (size_t) size) : std::string();
}

/** The kit's art at 1x and 2x, to the shipped manifest. */
struct DemoArt : vktest::StoreArt
{
    DemoArt()
    {
        const auto manifest = commonManifest();
        std::vector<juce::var> manifests;
        vk::addManifest (manifests, manifest.data(), (int) manifest.size());
        // The same parsed manifest gives the frame counts and the glyph order, so each strip
        // matches what the kit expects.
        const auto order = vk::glyphOrder (manifests, {});

        // The raw manifest is served as "common_json", so the kit reads the same counts the strips
        // were drawn to.
        art.add ("common_json", manifest);

        for (const auto scale : { 1, 2 })
        {
            const auto suffix = std::to_string (scale) + "x_png";
            art.addPng ("lamp" + suffix, drawStrip (vk::frameCount (manifests, "lamp", 3), 24, 24, scale, lampCell))
                .addPng ("bezel" + suffix, drawStrip (1, 60, 20, scale, bezelPicture))
                .addPng ("knob" + suffix, drawStrip (1, 64, 64, scale, knobPicture))
                .addPng ("button" + suffix, drawStrip (vk::frameCount (manifests, "button", 2), 60, 24, scale, buttonCell))
                .addPng ("words" + suffix, drawStrip (3, 60, 24, scale, wordsCell))
                .addPng ("selector" + suffix, drawStrip (vk::frameCount (manifests, "selector", 3), 110, 32, scale, selectorCell))
                .addPng ("glyphs" + suffix, drawStrip (order.length(), 12, 20, scale, glyphCell (order)));
        }

        // Built once, after both densities have been added.
        build();
    }
};

/** Every kit widget on one board, bound to the rig's parameters. */
struct Board : juce::Component
{
    Board (juce::AudioProcessorValueTreeState& state, const vk::ArtKit* kit)
        : knob (state, "gain", "Gain"), plainKnob (state, "gain", "Trim"), modes (state, "mode", "Mode"),
          power (state, "power", "Power")
    {
        // Set on the board, so every child without its own look-and-feel uses `lf` and its art.
        lf.artKit = kit;
        setLookAndFeel (&lf);

        for (int i = 0; i < 4; ++i)
        {
            lamps.add (std::make_unique<vk::Lamp> ("Lamp"));
            lamps[i]->artKit = kit;
            // The fourth lamp gets state 9 instead of 3.
            lamps[i]->setState (i == 3 ? 9 : i, {});
            addAndMakeVisible (lamps[i]);
        }

        for (auto* w : { &window, &dimWindow })
        {
            w->artKit = kit;
            addAndMakeVisible (w);
        }
        // The shown text and the spoken words differ here.
        window.setText ("+1.50 DB", "plus 1.5 dB");
        dimWindow.setText ("-12.0", {});
        dimWindow.setDim (true);

        for (auto* l : { &meter, &balance })
        {
            l->artKit = kit;
            addAndMakeVisible (l);
        }
        meter.setValue (0.7f, "-6 dB");
        // Marker slots 0 and 1 on the meter; the balance lane uses slot 0.
        meter.setMarker (0, 0.9f, vk::palette::warning, "peak");
        meter.setMarker (1, 0.5f, vk::palette::text, "target");
        balance.bipolar = true;
        balance.barColour = vk::palette::good;
        balance.setValue (0.3f, {});
        balance.setMarker (0, 0.5f, vk::palette::textDim, "centre");

        knob.setArt (kit, "knob");
        plainKnob.setArt (kit, "knob");
        // The readout is turned off for this knob only.
        plainKnob.setReadoutEnabled (false);
        addAndMakeVisible (knob);
        addAndMakeVisible (plainKnob);

        selector.setArt (kit, "selector");
        // The item ids start at 1; the second item is selected without notifying anyone.
        selector.addItemList ({ "Both", "Mid", "Side" }, 1);
        selector.setSelectedItemIndex (1, juce::dontSendNotification);
        addAndMakeVisible (selector);

        modes.setArt (kit);
        power.setArt (kit);
        power.setVertical (true);
        addAndMakeVisible (modes);
        addAndMakeVisible (power);

        for (auto* b : { &both, &side })
        {
            b->artKit = kit;
            b->setClickingTogglesState (true);
            addAndMakeVisible (b);
        }
        both.setWords (0, 3);
        side.setWords (2, 3);
        side.setToggleState (true, juce::dontSendNotification);

        setSize (520, 240);
        // Show the knob's readout as a hover shows it.
        vktest::Mouse (knob).enter (50.0f, 60.0f);
    }

    // The look-and-feel is cleared before the members are destroyed, so no component still points
    // at `lf` when it goes.
    ~Board() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (vk::palette::background); }

    void resized() override
    {
        // Lamps sit at x 20, 54, 88 and 122, so lamp 2 spans 88..112 and the test samples its
        // centre at 100, 32.
        for (int i = 0; i < 4; ++i)
            lamps[i]->setBounds (20 + 34 * i, 20, 24, 24);
        // The test samples the window at 180, 43, just inside its lower left.
        window.setBounds (170, 16, 120, 32);
        dimWindow.setBounds (300, 16, 90, 32);
        meter.setBounds (20, 64, 230, 20);
        balance.setBounds (270, 64, 230, 20);
        knob.setBounds (20, 100, 100, 118);
        plainKnob.setBounds (140, 100, 100, 118);
        selector.setBounds (260, 104, 110, 32);
        modes.setBounds (260, 150, 180, 24);
        power.setBounds (450, 104, 60, 70);
        both.setBounds (260, 190, 80, 28);
        side.setBounds (350, 190, 80, 28);
    }

    vk::LookAndFeel lf;
    juce::OwnedArray<vk::Lamp> lamps;
    vk::ValueWindow window { "Gain" }, dimWindow { "Trim" };
    vk::Lane meter { "Level" }, balance { "Balance" };
    vk::Knob knob, plainKnob;
    // In step mode, a left click on the selector steps to the next item instead of opening the
    // menu.
    vk::Selector selector { "Stereo", vk::Selector::stepMode };
    vk::ButtonGroup modes, power;
    vk::ArtButton both { "Both" }, side { "Side" };
};

TEST (WidgetSnapshots, EveryWidgetWithAndWithoutArt)
{
    vktest::ParameterRig rig;
    // Set before the boards exist, so both knobs start at 1.5 dB and the readout reads "+1.50 dB".
    vktest::hostSets (rig.parameter ("gain"), 1.5f);
    DemoArt art;

    // A null kit gives the look-and-feel's drawn widgets.
    Board plain (rig.state, nullptr);
    const auto plainImage = vktest::snapshot (plain, 1.0f);
    vktest::savePng (plainImage, "kit_widgets_plain.png");

    Board pictured (rig.state, &art.kit);
    const auto artImage = vktest::snapshot (pictured, 1.0f);
    vktest::savePng (artImage, "kit_widgets_art_1x.png");
    vktest::savePng (vktest::snapshot (pictured, 2.0f), "kit_widgets_art_2x.png");

    // Lamp 2, green: the drawn disc, or the art's lit cell.
    EXPECT_LE (vktest::colourDistance (plainImage.getPixelAt (20 + 68 + 12, 32), vk::palette::good), 2);
    // With art, lamp 2 shows the art's lit cell, which stays away from the palette green but near
    // a brightened `litGreen`.
    EXPECT_GT (vktest::colourDistance (artImage.getPixelAt (20 + 68 + 12, 32), vk::palette::good), 10);
    EXPECT_LE (vktest::colourDistance (artImage.getPixelAt (20 + 68 + 12, 32), litGreen.brighter (0.3f)), 90);

    // The value window: a drawn box, or the bezel's glass.
    EXPECT_EQ (plainImage.getPixelAt (180, 43), vk::palette::background.darker (0.4f));
    EXPECT_LE (vktest::colourDistance (artImage.getPixelAt (180, 43), glassTint), 6);

    // The art knob's readout shows over the knob; the plain knob keeps its text box.
    EXPECT_TRUE (pictured.knob.readout.isVisible());
    EXPECT_FALSE (plain.knob.readout.isVisible());
    EXPECT_EQ (pictured.knob.readout.getText(), "+1.50 dB");

    // The readout's glyph text fits the band inside its bezel, whole, at both densities.
    const auto& readout = pictured.knob.readout;
    // The readout's bounds, mapped into board coordinates, are taken as the bezel.
    const auto bezel = pictured.getLocalArea (&readout, readout.getLocalBounds()).toFloat();
    const auto band = readout.textBand (bezel);
    // The 2x picture is taken again so the 1x and 2x checks share one loop.
    for (const auto& [scale, image] : { std::pair { 1.0f, artImage }, std::pair { 2.0f, vktest::snapshot (pictured, 2.0f) } })
    {
        SCOPED_TRACE (scale);
        const auto area = (bezel * scale).toNearestInt();
        // The ink edges start reversed, so an area with no amber gives width 0 and fails the width
        // check.
        int inkLeft = area.getRight(), inkRight = area.getX() - 1;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (vktest::colourDistance (image.getPixelAt (x, y), litAmber) < 60)
                {
                    inkLeft = std::min (inkLeft, x);
                    inkRight = std::max (inkRight, x);
                }

        // A pixel of slack is allowed at each edge for antialiasing and rounding.
        EXPECT_GE ((float) inkLeft, band.getX() * scale - 1.0f);
        EXPECT_LE ((float) inkRight + 1.0f, band.getRight() * scale + 1.0f);
        // The ink must span more than 80 % of the band. This catches text that is squeezed more
        // than fitting needs.
        EXPECT_GT ((float) (inkRight + 1 - inkLeft), band.getWidth() * scale * 0.8f) << "not shrunk further than needed";
    }
}
} // namespace
