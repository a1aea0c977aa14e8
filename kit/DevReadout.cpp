/*
 * A hidden, click-through, inaccessible component whose post and paint do nothing.
 */
#include "kit/DevReadout.h"

namespace vk
{
DevReadout::DevReadout()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    setVisible (false);
}

DevReadout::~DevReadout() = default;

void DevReadout::post (const juce::String&) {}

void DevReadout::paint (juce::Graphics&) {}
} // namespace vk
