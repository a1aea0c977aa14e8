#pragma once

#include "kit/ArtKit.h"

#include <juce_graphics/juce_graphics.h>

namespace vk
{
/** Draws a short readout from the kit's "glyphs" strip, one cell per character spanning the area's
    height, or as plain text in colour when there is no usable strip. Answers the width used. */
float drawGlyphText (juce::Graphics& g, const ArtKit& kit, const juce::String& text,
                     juce::Rectangle<float> area, juce::Justification justification,
                     float pixelScale, juce::Colour colour);

/** The width drawGlyphText's text takes in a band this high, without drawing it: its cells, or the
    plain font's width when there is no usable strip. */
[[nodiscard]] float glyphTextWidth (const ArtKit& kit, const juce::String& text, float height, float pixelScale);
} // namespace vk
