/*
 * Checks an on/off button bound to the processor's bypass parameter. Its shown toggle state is the
 * inverse of bypass. ButtonRig builds a processor, the button, a ParameterLog and a Mouse over the
 * same parameter, and counts onChange and onClick calls. Tests either drive the parameter from the
 * host side or click the button, then compare the log's shape, where B and E bracket a gesture and
 * V is a value. The later tests paint the button into images and probe pixels for its plain,
 * pressed, hovered and art-mode looks.
 */
#include "ControlTestSupport.h"

#include "face/KelvaroEditor.h"
#include "face/OnButton.h"
#include "kit/Palette.h"
#include "kit/WidgetRig.h"

#include <thread>

namespace
{
using kelvarotest::colourDistance;
using kelvarotest::Mouse;
using kelvarotest::ParameterLog;

// Members are initialised in declaration order, so processor must stay first: param refers into
// it, and button, log and mouse are built from param or button.
struct ButtonRig
{
    KelvaroProcessor processor;
    juce::RangedAudioParameter& param { kelvarotest::parameter (processor, "bypass") };
    kelvaroui::OnButton button { param };
    ParameterLog log { param };
    Mouse mouse { button };
    int changes = 0;
    int clicks = 0;

    explicit ButtonRig (bool bypassed = false)
    {
        button.setBounds (0, 0, 60, 30);
        button.setVisible (true);
        // Setting the starting state before the callbacks are attached keeps it out of the counts.
        // log.clear() then drops whatever that set recorded, so every test starts from zero counts
        // and an empty log.
        kelvarotest::hostSets (param, bypassed ? 1.0f : 0.0f);
        button.onChange = [this] { ++changes; };
        button.onClick = [this] { ++clicks; };
        log.clear();
    }

    // The centre of the 60 by 30 bounds, well inside the rounded box.
    void click() { mouse.click (30.0f, 15.0f); }
};

//==============================================================================
TEST (OnButton, StartsInTheParametersState)
{
    for (const bool bypassed : { false, true })
    {
        KelvaroProcessor processor;
        auto& param = kelvarotest::parameter (processor, "bypass");
        kelvarotest::hostSets (param, bypassed ? 1.0f : 0.0f);
        kelvaroui::OnButton button (param);
        // The button shows ON exactly when bypass is off.
        EXPECT_EQ (button.getToggleState(), ! bypassed);
        EXPECT_EQ (button.getButtonText(), "On");
        // A click never flips the button by itself; its state only follows the parameter.
        EXPECT_FALSE (button.getClickingTogglesState());
        EXPECT_FALSE (button.artMode);
    }
}

TEST (OnButton, ShowsOnWhileBypassIsBelowOneHalf)
{
    struct Case
    {
        float bypass; // normalised, as a host sends it
        bool on;
    };

    // Each value flips the shown state from the one before, starting from the rig's 0.0 (ON): 1.0
    // off, 0.0 on, 0.5 off, 0.49 on, 0.51 off. So each case adds exactly one onChange call.
    const Case cases[] = { { 1.0f, false }, { 0.0f, true }, { 0.5f, false }, { 0.49f, true }, { 0.51f, false } };

    ButtonRig rig;
    int expectedChanges = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bypass);
        rig.param.setValueNotifyingHost (c.bypass);
        EXPECT_EQ (rig.button.getToggleState(), c.on);
        // A host change updates the button and runs onChange, with no click.
        EXPECT_EQ (rig.changes, ++expectedChanges);
        EXPECT_EQ (rig.clicks, 0);
    }
}

TEST (OnButton, ClickSendsTheOppositeStateAsOneGesture)
{
    struct Case
    {
        bool bypassed;
        float sent;
    };

    for (const auto& c : { Case { false, 1.0f }, Case { true, 0.0f } })
    {
        SCOPED_TRACE (c.bypassed ? "from OFF" : "from ON");
        ButtonRig rig (c.bypassed);
        rig.click();
        // One begin, one value, one end: the click sends the opposite of the shown state inside a
        // single gesture.
        EXPECT_EQ (rig.log.shape(), "BVE");
        EXPECT_EQ (rig.log.values(), std::vector<float> { c.sent });
        // From ON (bypassed false) the click sends 1.0, so the button now shows OFF, which equals
        // c.bypassed; from OFF it is the reverse.
        EXPECT_EQ (rig.button.getToggleState(), c.bypassed);
        EXPECT_EQ (rig.clicks, 1);
        // The single onChange comes from the parameter change reaching the button, alongside the
        // one onClick.
        EXPECT_EQ (rig.changes, 1);
    }
}

TEST (OnButton, ClickWhileTheShownStateLagsSendsNothing)
{
    ButtonRig rig (false);

    // The host turns bypass on from its own thread: the button hears of it asynchronously.
    std::thread host ([&] { rig.param.setValueNotifyingHost (1.0f); });
    host.join();
    // Drops the host's own write, so only what the click sends is left to check.
    rig.log.clear();
    EXPECT_TRUE (rig.button.getToggleState());

    // Still showing ON, the click asks for bypass, which the parameter already holds.
    rig.click();
    // Nothing is sent, not even an empty gesture, because bypass already holds 1.0.
    EXPECT_EQ (rig.log.shape(), "");
    EXPECT_TRUE (rig.button.getToggleState());
    EXPECT_EQ (rig.changes, 0);

    // Once the posted update is delivered, the button catches up with bypass on, shows OFF and
    // runs onChange once.
    vktest::deliverPostedMessages();
    EXPECT_FALSE (rig.button.getToggleState());
    EXPECT_EQ (rig.changes, 1);
}

TEST (OnButton, AccessibleTexts)
{
    ButtonRig rig;
    kelvarotest::expectAccessibleTexts (
        rig.button, "On", "Kelvaro in or out. Off is your DAW's bypass, crossfaded so it never clicks.",
        "On: Kelvaro is working, and the lamp is lit. Off is the same switch as your DAW's bypass, crossfaded so it "
        "never clicks.");
}

// The face's other button: its help reaches a screen reader as the other controls' does.
TEST (EjectButton, AccessibleTexts)
{
    KelvaroEditor::Eject eject;
    eject.setBounds (0, 0, 30, 20);
    kelvarotest::expectAccessibleTexts (eject, "Eject", "Tries to open the CD tray.",
                                        "Eject. The tray has not opened in years.");
}

//==============================================================================
TEST (OnButton, PlainLookAtOneAndTwoTimes)
{
    struct Case
    {
        bool on;
        juce::Colour fill, letters;
    };

    const Case cases[] = { { true, vk::palette::good, vk::palette::background },
                           { false, vk::palette::panel.brighter (0.08f), vk::palette::textDim } };

    for (const float scale : { 1.0f, 2.0f })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << scale << "x, " << (c.on ? "ON" : "OFF"));
            ButtonRig rig (! c.on);
            const auto image = kelvarotest::snapshot (
                rig.button, scale, juce::String ("on-button-") + (c.on ? "on-" : "off-") + juce::String ((int) scale) + "x.png");
            const auto at = [&] (float x, float y) { return kelvarotest::pixelAt (image, scale, x, y); };

            // Two points well inside the box, near opposite corners, must show the fill colour
            // within a distance of 2.
            EXPECT_LE (colourDistance (at (5.0f, 15.0f), c.fill), 2);
            EXPECT_LE (colourDistance (at (55.0f, 25.0f), c.fill), 2);
            const auto edge = at (30.0f, 0.6f); // the outline, half a pixel wide at 1x
            EXPECT_GT (edge.getAlpha(), 100);
            EXPECT_LE (colourDistance (edge.withAlpha ((juce::uint8) 255), vk::palette::outline), 8);
            EXPECT_EQ (at (0.2f, 0.2f).getAlpha(), 0); // rounded corner
            // More than ten pixels in the middle of the box must be close to the letters' colour.
            EXPECT_GT (kelvarotest::countNear (image, scale, { 18.0f, 7.0f, 24.0f, 16.0f }, c.letters, 8), 10);
        }
}

TEST (OnButton, PressedFillSitsOnePixelLowerAndHoverBrightens)
{
    ButtonRig rig (true);
    const auto paint = [&] (bool highlighted, bool down)
    {
        juce::Image image (juce::Image::ARGB, 60, 30, true);
        juce::Graphics g (image);
        // Painted straight into a 1x image, so the one-pixel pressed offset can be read per pixel.
        // The rig is bypassed, so this is the OFF look.
        rig.button.paintButton (g, highlighted, down);
        return image;
    };

    const auto up = paint (false, false);
    const auto down = paint (false, true);
    // The box is inset by 1: its top row is filled when up, only outlined when down; the
    // bottom row the other way round.
    EXPECT_EQ (up.getPixelAt (30, 1).getAlpha(), 255);
    EXPECT_LT (down.getPixelAt (30, 1).getAlpha(), 200);
    EXPECT_LT (up.getPixelAt (30, 29).getAlpha(), 200);
    EXPECT_EQ (down.getPixelAt (30, 29).getAlpha(), 255);

    // Hover lifts the OFF fill from panel.brighter (0.08) to panel.brighter (0.2).
    EXPECT_LE (colourDistance (paint (true, false).getPixelAt (5, 15), vk::palette::panel.brighter (0.2f)), 2);
}

TEST (OnButton, ArtModeDrawsNothingButStillTakesClicks)
{
    ButtonRig rig (false);
    rig.button.artMode = true;
    EXPECT_TRUE (kelvarotest::isBlank (kelvarotest::snapshot (rig.button, 1.0f, "on-button-art-1x.png")));
    rig.click();
    // Starting ON, the invisible button still sends bypass as one gesture and then shows OFF.
    EXPECT_EQ (rig.log.shape(), "BVE");
    EXPECT_FALSE (rig.button.getToggleState());
}
} // namespace
