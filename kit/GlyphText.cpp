/*
 * Draws a readout from a strip of equal-width glyph cells, whose character order comes from the
 * manifests ("0123456789.-+ " when they give none), or in the plain font when the kit has no
 * usable strip. Drawing and measuring both go through cellsOf, so glyphTextWidth matches what
 * drawGlyphText uses: every character advances by the band height times the cell's width-to-height
 * ratio.
 */
#include "kit/GlyphText.h"

#include "kit/Manifest.h"
#include "kit/Palette.h"

namespace vk
{
namespace
{
    float drawPlain (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification, juce::Colour colour)
    {
        g.setColour (colour);
        g.setFont (plainFont (area.getHeight()));
        g.drawText (text, area, justification, false);
        return area.getWidth();
    }

    // A lowercase letter missing from the order falls back to its capital, so "e" uses an "E"
    // cell; anything else not in the order gives -1.
    int cellIndex (const juce::String& order, juce::juce_wchar c)
    {
        const auto index = order.indexOfChar (c);

        if (index >= 0 || c < 'a' || c > 'z')
            return index;

        return order.indexOfChar (c - 'a' + 'A');
    }

    struct GlyphCells
    {
        juce::String order;
        juce::Image strip;
        int width = 0, height = 0;

        [[nodiscard]] bool usable() const noexcept { return width >= 1 && height >= 1; }
        // Cells 20 wide and 30 high in a band 45 high advance 30 per character.
        [[nodiscard]] float advance (float bandHeight) const noexcept { return bandHeight / (float) height * (float) width; }
    };

    // Unusable (zero cells) when there is no strip, no order or less than a pixel per cell.
    GlyphCells cellsOf (const ArtKit& kit, float pixelScale)
    {
        if (usable (kit.glyphs) == nullptr)
            return {};

        GlyphCells cells { glyphOrder (kit.manifests, "0123456789.-+ "), kit.glyphs->best (pixelScale) };

        if (cells.strip.isValid() && cells.order.isNotEmpty())
        {
            // A strip 280 wide with a 14 character order gives 20 pixel cells; a strip narrower
            // than the order gives width 0, which makes the cells unusable.
            cells.width = cells.strip.getWidth() / cells.order.length();
            cells.height = cells.strip.getHeight();
        }
        return cells;
    }
} // namespace

float glyphTextWidth (const ArtKit& kit, const juce::String& text, float height, float pixelScale)
{
    const auto cells = cellsOf (kit, pixelScale);

    if (! cells.usable())
        return plainFont (height).getStringWidthFloat (text);

    return (float) text.length() * cells.advance (height);
}

float drawGlyphText (juce::Graphics& g, const ArtKit& kit, const juce::String& text,
                     juce::Rectangle<float> area, juce::Justification justification,
                     float pixelScale, juce::Colour colour)
{
    // Empty text skips the strip lookup and goes the plain way, returning the area's width.
    const auto cells = text.isEmpty() ? GlyphCells {} : cellsOf (kit, pixelScale);

    if (! cells.usable())
        return drawPlain (g, text, area, justification, colour);

    const auto advance = cells.advance (area.getHeight());
    const auto total = (float) text.length() * advance;
    auto x = area.getX();

    // Centred or right text is shifted by the spare width; text wider than the area gets a
    // negative shift and overflows both sides or the left.
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x += (area.getWidth() - total) / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        x += area.getWidth() - total;

    // The resampling quality is restored when the state goes out of scope.
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto index = cellIndex (cells.order, p.getAndAdvance());

        // An unknown character still takes its cell, so readouts keep their width.
        if (index >= 0)
            g.drawImage (cells.strip.getClippedImage ({ cells.width * index, 0, cells.width, cells.height }),
                         { x, area.getY(), advance, area.getHeight() },
                         juce::RectanglePlacement::stretchToFit, false);

        x += advance;
    }

    return total;
}
} // namespace vk
