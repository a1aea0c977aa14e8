#include "WidgetRig.h"

#include "face/EmbeddedResources.h"
#include "kit/Knob.h"
#include "kit/LookAndFeel.h"
#include "kit/Manifest.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>

namespace
{
using IntRect = juce::Rectangle<int>;

/** The kit's common manifest as it ships. */
std::string commonManifest()
{
    int size = 0;
    const auto* data = findEmbeddedResource ("common_json", size);
    return data != nullptr ? std::string (data, (size_t) size) : std::string();
}

std::vector<juce::var> manifestsOf (const std::string& json)
{
    std::vector<juce::var> manifests;
    vk::addManifest (manifests, json.data(), (int) json.size());
    return manifests;
}

/** A knob picture (for the look-and-feel to turn) and optionally panel art, with the shipped manifest. */
struct KnobArt : vktest::StoreArt
{
    explicit KnobArt (bool withPanel = false, const std::string& manifest = commonManifest())
    {
        art.addPng ("dial1x_png", vktest::solidImage (8, 8, juce::Colours::orange)).add ("common_json", manifest);
        if (withPanel)
            art.addPng ("panel1x_png", vktest::solidImage (4, 4, juce::Colours::grey));
        build();
    }
};

struct KnobFixture : ::testing::Test
{
    vktest::ParameterRig rig;
    vk::Knob knob { rig.state, "gain", "Gain" };
};

TEST_F (KnobFixture, StartsInTheNoArtLook)
{
    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (knob.slider.isTextBoxEditable());
    EXPECT_EQ (knob.slider.getTextBoxWidth(), 72);
    EXPECT_EQ (knob.slider.getTextBoxHeight(), 18);
    EXPECT_EQ (knob.slider.getTitle(), "Gain");
    EXPECT_EQ (knob.slider.getDescription(), "Gain");
    EXPECT_EQ (knob.label.getText(), "Gain");
    EXPECT_TRUE (knob.label.isVisible());
    EXPECT_FLOAT_EQ (knob.label.getFont().getHeight(), 14.0f);
    EXPECT_EQ (knob.readout.getTitle(), "Gain");
    EXPECT_FALSE (knob.readout.isVisible());
    EXPECT_FALSE (vktest::interceptsClicks (knob.readout).first);
    EXPECT_FALSE (vktest::interceptsClicks (knob.label).first);
    EXPECT_FALSE (knob.isReadoutActive());
    EXPECT_FALSE (knob.hasArt());

    // The attachment gives the slider the parameter's range, value and texts.
    EXPECT_DOUBLE_EQ (knob.slider.getMinimum(), -3.0);
    EXPECT_DOUBLE_EQ (knob.slider.getMaximum(), 3.0);
    EXPECT_EQ (knob.slider.getTextFromValue (1.5), "+1.50 dB");
}

TEST_F (KnobFixture, Layout)
{
    struct Case
    {
        int w, h;
        bool label;
        IntRect labelBounds, sliderBounds, readoutBounds;
    };

    const Case cases[] = {
        { 100, 118, true, { 0, 0, 100, 18 }, { 0, 18, 100, 100 }, { 19, 78, 62, 24 } },
        { 100, 100, false, {}, { 0, 0, 100, 100 }, { 19, 60, 62, 24 } },
        { 100, 16, true, { 0, 0, 100, 16 }, { 0, 16, 100, 0 }, { 19, 16, 62, 0 } },
        { 50, 68, true, { 0, 0, 50, 18 }, { 0, 18, 50, 50 }, { 10, 48, 31, 12 } }, // 9.5 rounds to even
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.w << " by " << c.h);
        knob.setLabelVisible (c.label);
        knob.setSize (c.w, c.h);
        if (c.label)
        {
            EXPECT_EQ (knob.label.getBounds(), c.labelBounds);
        }
        EXPECT_EQ (knob.slider.getBounds(), c.sliderBounds);
        EXPECT_EQ (knob.readout.getBounds(), c.readoutBounds);
    }
}

TEST (Knob, TurningRangeFromTheManifests)
{
    struct Case
    {
        std::string manifest;
        float currentStart, currentEnd;
        bool applied;
        float start, end;
    };

    const Case cases[] = {
        // The shipped manifest: -150 to 150 degrees, moved up a turn to 210 and 510.
        { commonManifest(), 0.0f, 1.0f, true, 3.6651917f, 8.9011793f },
        { R"({ "knob": { "startDegrees": 30, "endDegrees": 10 } })", 0.0f, 1.0f, false, 0, 0 },
        { R"({ "knob": { "startDegrees": -720, "endDegrees": -360 } })", 0.0f, 1.0f, true, 0.0f, 6.2831855f },
        // A missing key keeps the current range, its end raised to its start.
        { R"({ "knob": { "startDegrees": 30 } })", 1.0f, 2.0f, true, 1.0f, 2.0f },
        { R"({ "knob": { "endDegrees": 30 } })", 2.0f, 1.0f, false, 0, 0 },
        { R"({ "knob": { "endDegrees": 30 } })", -1.0f, 1.0f, true, 5.2831855f, 7.2831855f },
        // Far out of range or not finite: never left spinning, never applied.
        { R"({ "knob": { "startDegrees": -1e30, "endDegrees": -1e30 } })", 0.0f, 1.0f, false, 0, 0 },
        { R"({ "knob": { "startDegrees": -1e999, "endDegrees": 10 } })", 0.0f, 1.0f, false, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.manifest.substr (0, 80));
        const auto range = vk::Knob::turningRange (manifestsOf (c.manifest), c.currentStart, c.currentEnd);
        ASSERT_EQ (range.has_value(), c.applied);
        if (c.applied)
        {
            EXPECT_NEAR (range->first, c.start, 1.0e-5f);
            EXPECT_NEAR (range->second, c.end, 1.0e-5f);
        }
    }
}

TEST_F (KnobFixture, ArtLookWithTheShippedManifest)
{
    KnobArt art;
    knob.setSize (100, 118);
    knob.setArt (&art.kit, "dial");

    EXPECT_TRUE (knob.hasArt());
    EXPECT_EQ (knob.slider.getProperties()["vkKnobArt"].toString(), "dial");
    EXPECT_EQ (knob.readout.artKit, &art.kit);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (knob.label.isVisible());
    EXPECT_TRUE (knob.isReadoutActive());

    const auto rotary = knob.slider.getRotaryParameters();
    EXPECT_NEAR (rotary.startAngleRadians, 3.6651917f, 1.0e-5f);
    EXPECT_NEAR (rotary.endAngleRadians, 8.9011793f, 1.0e-5f);
    EXPECT_TRUE (rotary.stopAtEnd);

    // A range that ends before it starts leaves the knob's own.
    KnobArt reversed (false, R"({ "knob": { "startDegrees": 30, "endDegrees": 10 } })");
    knob.setArt (&reversed.kit, "dial");
    EXPECT_FLOAT_EQ (knob.slider.getRotaryParameters().startAngleRadians, rotary.startAngleRadians);
    EXPECT_FLOAT_EQ (knob.slider.getRotaryParameters().endAngleRadians, rotary.endAngleRadians);

    // A name the kit lacks, or no kit: back to the no-art look, the turning range untouched.
    for (const auto* kit : { static_cast<const vk::ArtKit*> (&art.kit), static_cast<const vk::ArtKit*> (nullptr) })
    {
        knob.setArt (kit, "knob");
        EXPECT_FALSE (knob.hasArt());
        EXPECT_EQ (knob.slider.getProperties()["vkKnobArt"].toString(), "knob");
        EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_EQ (knob.slider.getTextBoxWidth(), 72);
        EXPECT_TRUE (knob.label.isVisible());
        EXPECT_FALSE (knob.isReadoutActive());
        EXPECT_FLOAT_EQ (knob.slider.getRotaryParameters().startAngleRadians, rotary.startAngleRadians);
    }
}

TEST_F (KnobFixture, PanelArtCarriesTheName)
{
    KnobArt art (true);
    knob.setSize (100, 118);
    knob.setArt (&art.kit, "dial");
    EXPECT_FALSE (knob.label.isVisible());
    EXPECT_EQ (knob.slider.getBounds(), IntRect (0, 0, 100, 118));

    knob.setLabelVisible (true);
    EXPECT_TRUE (knob.label.isVisible());
    EXPECT_EQ (knob.slider.getBounds(), IntRect (0, 18, 100, 100));

    knob.setArt (&art.kit, "dial");
    EXPECT_FALSE (knob.label.isVisible());
}

TEST_F (KnobFixture, HoverReadout)
{
    KnobArt art;
    knob.setSize (100, 118);
    vktest::Mouse mouse (knob);

    // Without art the value stays in the text box and the readout never shows.
    mouse.enter (50.0f, 60.0f);
    EXPECT_FALSE (knob.readout.isVisible());

    knob.setArt (&art.kit, "dial");
    vktest::hostSets (rig.parameter ("gain"), 1.5f);
    mouse.enter (50.0f, 60.0f);
    EXPECT_TRUE (knob.readout.isVisible());
    EXPECT_EQ (knob.readout.getText(), "+1.50 dB");
    EXPECT_EQ (knob.readout.getDescription(), "Gain: +1.50 dB");

    // This art has no glyph strip: the plain text is lowered until it fits its band whole, not cut.
    const auto band = knob.readout.textBand (knob.readout.getLocalBounds().toFloat());
    EXPECT_LE (vk::plainFont (band.getHeight()).getStringWidthFloat (knob.readout.getText()), band.getWidth());

    // No real pointer is over the knob, so leaving hides the readout.
    mouse.exit (50.0f, 60.0f);
    EXPECT_FALSE (knob.readout.isVisible());

    // The host moves the parameter while the readout is hidden: the next hover is current at once.
    vktest::hostSets (rig.parameter ("gain"), -2.25f);
    EXPECT_FALSE (knob.readout.isVisible());
    EXPECT_EQ (knob.readout.getText(), "-2.25 dB");
    EXPECT_EQ (knob.readout.getDescription(), "Gain: -2.25 dB");

    // Forbidden: neither text box nor readout; allowed again, it comes back with the art.
    knob.setReadoutEnabled (false);
    mouse.enter (50.0f, 60.0f);
    EXPECT_FALSE (knob.readout.isVisible());
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (knob.isReadoutActive());

    knob.setReadoutEnabled (true);
    mouse.enter (50.0f, 60.0f);
    EXPECT_TRUE (knob.readout.isVisible());

    knob.setArt (nullptr, "dial");
    knob.setReadoutEnabled (true);
    EXPECT_FALSE (knob.isReadoutActive());
    EXPECT_FALSE (knob.readout.isVisible());
}

TEST_F (KnobFixture, ADragIsOneGesture)
{
    knob.setSize (100, 118);
    vktest::ParameterLog log (rig.parameter ("gain"));

    vktest::Mouse mouse (knob.slider);
    mouse.press (50.0f, 50.0f);
    for (const auto y : { 45.0f, 40.0f, 30.0f })
        mouse.drag (50.0f, y);
    mouse.release (50.0f, 30.0f);

    // Begin, the values as it turns, end.
    const auto events = log.shape();
    ASSERT_GE (events.size(), 3u);
    EXPECT_EQ (events.front(), 'B');
    EXPECT_EQ (events.back(), 'E');
    EXPECT_EQ (events.find_first_not_of ('V', 1), events.size() - 1);
    EXPECT_GT (rig.valueOf ("gain"), 0.0f);
}

TEST (Knob, WithoutItsParameterItIsAPlainSlider)
{
    vktest::ParameterRig rig;
    vk::Knob knob (rig.state, "missing", "Trim");
    knob.slider.setValue (0.5);
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 0.5);
    EXPECT_EQ (knob.label.getText(), "Trim");
}

TEST_F (KnobFixture, DrawnTurnedThroughTheShippedRange)
{
    // A picture whose top half is red: the red half points where the knob points.
    auto picture = vktest::solidImage (16, 16, juce::Colours::blue);
    picture.clear ({ 0, 0, 16, 8 }, juce::Colours::red);
    vktest::StoreArt art;
    art.art.addPng ("dial1x_png", picture).add ("common_json", commonManifest());
    art.build();

    vk::LookAndFeel lf;
    lf.artKit = &art.kit;
    knob.setLookAndFeel (&lf);
    knob.setSize (100, 118);
    knob.setArt (&art.kit, "dial");

    struct Case
    {
        float gain, degrees; // clockwise from straight up
    };

    // 210 to 510 degrees over -3..+3 dB: the bottom left at the least, up in the middle, the bottom right at the most.
    const Case cases[] = { { -3.0f, 210.0f }, { 0.0f, 360.0f }, { 1.5f, 435.0f }, { 3.0f, 510.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gain);
        vktest::hostSets (rig.parameter ("gain"), c.gain);
        const auto image = vktest::paintOverBlack (knob);

        // The picture fills the slider (0, 18, 100, 100) less the look-and-feel's 6-pixel margin.
        const auto a = juce::degreesToRadians (c.degrees);
        const auto at = [&] (float r) {
            return image.getPixelAt (juce::roundToInt (50.0f + r * std::sin (a)), juce::roundToInt (68.0f - r * std::cos (a)));
        };
        EXPECT_LE (vktest::colourDistance (at (25.0f), juce::Colours::red), 8);
        EXPECT_LE (vktest::colourDistance (at (-25.0f), juce::Colours::blue), 8);
    }

    knob.setLookAndFeel (nullptr);
}
} // namespace
