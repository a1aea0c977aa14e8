#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvaroui
{
/** The ON switch, bound inverted to the bypass parameter: it shows ON while bypass is below one
    half. A click sends the opposite state as one complete gesture; the shown state follows only
    the parameter, so the host's bypass, automation and the click all show the same way. */
class OnButton : public juce::Button
{
public:
    explicit OnButton (juce::RangedAudioParameter& bypassParameter);
    ~OnButton() override;

    using juce::Button::clicked;
    void clicked() override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Set when the editor draws the button from the face art; the button then draws nothing. */
    bool artMode = false;

    /** Called after every update from the parameter. */
    std::function<void()> onChange;

private:
    void parameterChanged (float value);

    // Last, so it stops listening to the parameter first.
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnButton)
};
} // namespace kelvaroui
