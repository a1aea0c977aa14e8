#include "face/OnButton.h"

#include "face/FiniteBinding.h"

#include "kit/Palette.h"

namespace kelvaroui
{
OnButton::OnButton (juce::RangedAudioParameter& bypassParameter)
    : juce::Button ("On"),
      attachment (bypassParameter, [this, &bypassParameter] (float value) { parameterChanged ((float) shownValue (bypassParameter, value)); }, nullptr)
{
    setTitle ("On");
    setDescription ("Kelvaro in or out. Off is your DAW's bypass, crossfaded so it never clicks.");
    const juce::String help ("On: Kelvaro is working, and the lamp is lit. "
                             "Off is the same switch as your DAW's bypass, crossfaded so it never clicks.");
    setHelpText (help);
    // JUCE 7's button accessibility handler reports the tooltip as the help text.
    setTooltip (help);

    // The shown state changes only when the parameter reports the new value.
    setClickingTogglesState (false);
    attachment.sendInitialUpdate();
}

OnButton::~OnButton() = default;

void OnButton::parameterChanged (float value)
{
    setToggleState (value < 0.5f, juce::dontSendNotification);
    repaint();
    if (onChange != nullptr)
        onChange();
}

void OnButton::clicked()
{
    // Showing ON, the click asks for bypass; showing OFF, for the equaliser back.
    attachment.setValueAsCompleteGesture (getToggleState() ? 1.0f : 0.0f);
}

void OnButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (artMode)
        return;

    const auto on = getToggleState();
    const auto box = getLocalBounds().toFloat().reduced (1.0f);
    constexpr float corner = 4.0f;

    g.setColour (on ? vk::palette::good : vk::palette::panel.brighter (shouldDrawButtonAsHighlighted ? 0.2f : 0.08f));
    g.fillRoundedRectangle (box.translated (0.0f, shouldDrawButtonAsDown ? 1.0f : 0.0f), corner);
    g.setColour (vk::palette::outline);
    g.drawRoundedRectangle (box, corner, 1.0f);

    g.setColour (on ? vk::palette::background : vk::palette::textDim);
    g.setFont (vk::boldFont (15.0f));
    g.drawText ("ON", box, juce::Justification::centred, false);
}
} // namespace kelvaroui
