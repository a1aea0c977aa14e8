#pragma once

#include "kit/ArtKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vk
{
/** The kit's look-and-feel: the palette on the framework's colour ids, and rotary sliders, buttons
    and toggles drawn from the art kit's image sets, with a drawn fallback wherever art is missing.
    A slider's "vkKnobArt" property names the image set it is drawn from ("knob" when absent). */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Font getLabelFont (juce::Label& label) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;

    /** Not owned; must outlive every paint. Null draws every fallback. */
    const ArtKit* artKit = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace vk
