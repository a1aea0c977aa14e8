#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace artgen
{
/** How a line of lettering is cut. Lengths in design pixels except tracking, which is in units of
    a tenth of the cap height (the glyphs' own grid). */
struct TextStyle
{
    float capHeight = 6.0f;
    float weight = 0.8f;        // stroke width
    float tracking = 2.6f;      // extra space between letters, in glyph units
    float widthScale = 1.0f;    // below 1 condenses, above 1 extends
};

/** The lettering of the face: a stroked, engraving-style capital alphabet with figures, drawn as
    paths so the pictures never depend on the fonts of the machine that renders them.
    '~' draws a plus-minus sign. Lower case is drawn as capitals, except 'd' (for "dB"). */
class Lettering
{
public:
    /** The outline of text whose letters stand between top and top + capHeight, starting at x. */
    [[nodiscard]] static juce::Path outline (const std::string& text, float x, float top, const TextStyle& style);
    /** Width of the lettering including the stroke. */
    [[nodiscard]] static float width (const std::string& text, const TextStyle& style);

    /** Outline centred on a point (horizontally and on the cap height). */
    [[nodiscard]] static juce::Path centred (const std::string& text, juce::Point<float> centre, const TextStyle& style);
    /** Outline right-aligned to x, letters between top and top + capHeight. */
    [[nodiscard]] static juce::Path rightAligned (const std::string& text, float right, float top, const TextStyle& style);

    /** A style whose lettering fills box (less inset) as far as the box allows, condensing down to
        minWidthScale before it shrinks the letters. */
    [[nodiscard]] static TextStyle fitted (const std::string& text, juce::Rectangle<float> box, TextStyle style,
                                           float minWidthScale);
};
} // namespace artgen
