#pragma once

#include "kit/ArtKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vk
{
/** The density a widget draws its art at: the kit's pixel scale, or 1 without a kit. */
[[nodiscard]] float artScale (juce::Graphics& g, const ArtKit* kit);

/** The cell of the kit's "button" strip (frames cells) for a look: 1 when down or on, else 2 for
    hover when the strip has a third cell, else 0. */
[[nodiscard]] int buttonFrame (int frames, bool on, bool highlighted, bool down) noexcept;

/** A readout's bezel: the kit's "bezel" picture stretched over bounds; failing that, unless panel art
    shows through, a darkened rounded box with an outline. */
void drawWindowBackground (juce::Graphics& g, const ArtKit* kit, juce::Rectangle<float> bounds,
                           float scale, float cornerSize);

/** Presents a display widget to accessibility clients as static text: its title and description. */
[[nodiscard]] std::unique_ptr<juce::AccessibilityHandler> staticTextHandler (juce::Component& component);

/** Sets the description and tells an accessibility client, if one is listening, that it changed. */
void announce (juce::Component& component, const juce::String& description);
} // namespace vk
