#pragma once

#include "kit/ArtKit.h"
#include "kit/ValueWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <utility>

namespace vk
{
/** A rotary knob bound to one parameter, with its name above it. Without art its value shows in a text
    box under it; with art (the image set its slider's "vkKnobArt" names) the text box goes, the turning
    range comes from the manifests, and a readout over the knob shows the value while hovered. */
class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& name);
    ~Knob() override;

    /** kit may be null; it must outlive the knob or be replaced before the knob goes. */
    void setArt (const ArtKit* kit, const juce::String& artName);
    void setLabelVisible (bool shouldShow);
    void setReadoutEnabled (bool shouldEnable);
    [[nodiscard]] bool hasArt() const;
    void updateReadout();

    [[nodiscard]] bool isReadoutActive() const noexcept { return readoutActive; }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void resized() override;

    /** The readout's place over a slider area: 62 % of its width, 24 % of its height, low in the middle. */
    [[nodiscard]] static juce::Rectangle<int> readoutBounds (juce::Rectangle<int> sliderArea) noexcept;

    /** The turning range the manifests give, moved up by whole turns until it starts at 0 or later;
        nothing when it is incomplete or empty. currentStart and currentEnd stand in for missing keys. */
    [[nodiscard]] static std::optional<std::pair<float, float>> turningRange (const std::vector<juce::var>& manifests,
                                                                              float currentStart, float currentEnd);

    juce::Slider slider;
    juce::Label label;
    ValueWindow readout { "Value" };

private:
    /** Lowers the readout's text band where the value at full height would not fit its width. */
    void fitReadoutText();

    const float fullReadoutTextHeight = readout.textHeight;
    const ArtKit* artKit = nullptr;
    bool readoutActive = false;
    bool readoutWanted = true;
    // Last, so it goes first, while the slider it holds is still there.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace vk
