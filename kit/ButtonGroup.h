#pragma once

#include "kit/ArtButton.h"
#include "kit/ArtKit.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace vk
{
/** A row (or column) of radio buttons, one per value of a parameter, bound to it both ways: a click
    sets the parameter as one complete gesture, a parameter change turns the matching button on. The
    value is taken as a button index, which suits choice and on/off parameters. */
class ButtonGroup : public juce::Component
{
public:
    ButtonGroup (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& name);
    ~ButtonGroup() override;

    void setVertical (bool shouldBeVertical);
    /** kit may be null; it must outlive the group or be replaced before the group goes. */
    void setArt (const ArtKit* kit);
    void setHelp (const juce::String& help);

    void choiceClicked (int index);
    void parameterChanged (float value);

    void resized() override;

    [[nodiscard]] int getNumButtons() const noexcept { return buttons.size(); }
    [[nodiscard]] ArtButton* getButton (int index) const noexcept { return buttons[index]; }

    /** Radio group ids: each group takes the next, so no two groups in the process share one. */
    static std::atomic<int> nextRadioGroupId;

private:
    juce::RangedAudioParameter* parameter = nullptr;
    juce::OwnedArray<ArtButton> buttons;
    // After the buttons, so it goes first and no parameter callback reaches a button being deleted.
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool vertical = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonGroup)
};
} // namespace vk
