#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vk
{
namespace palette
{
    extern const juce::Colour background;
    extern const juce::Colour panel;
    extern const juce::Colour outline;
    extern const juce::Colour text;
    extern const juce::Colour textDim;
    extern const juce::Colour accent;
    extern const juce::Colour accentDim;
    extern const juce::Colour good;
    extern const juce::Colour warning;
} // namespace palette

/** The framework's default typeface at a pixel height (not a point height). */
[[nodiscard]] juce::Font plainFont (float height);
[[nodiscard]] juce::Font boldFont (float height);
} // namespace vk
