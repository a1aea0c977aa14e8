#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vk
{
/** A developer readout that a face may place and feed while it is being built. It stays hidden,
    takes no clicks, is not accessible and draws nothing, so a shipped face shows no trace of it. */
class DevReadout : public juce::Component
{
public:
    DevReadout();
    ~DevReadout() override;

    /** Accepts a line for the readout; shipped builds show nothing, so it does nothing. */
    void post (const juce::String& line);

    void paint (juce::Graphics& g) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DevReadout)
};
} // namespace vk
