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

    int cellIndex (const juce::String& order, juce::juce_wchar c)
    {
        const auto index = order.indexOfChar (c);

        if (index >= 0 || c < 'a' || c > 'z')
            return index;

        return order.indexOfChar (c - 'a' + 'A');
    }
} // namespace

float drawGlyphText (juce::Graphics& g, const ArtKit& kit, const juce::String& text,
                     juce::Rectangle<float> area, juce::Justification justification,
                     float pixelScale, juce::Colour colour)
{
    if (usable (kit.glyphs) == nullptr || text.isEmpty())
        return drawPlain (g, text, area, justification, colour);

    const auto order = glyphOrder (kit.manifests, "0123456789.-+ ");
    const auto& strip = kit.glyphs->best (pixelScale);

    if (! strip.isValid() || order.isEmpty())
        return drawPlain (g, text, area, justification, colour);

    const auto cellWidth = strip.getWidth() / order.length();
    const auto cellHeight = strip.getHeight();

    if (cellWidth < 1 || cellHeight < 1)
        return drawPlain (g, text, area, justification, colour);

    const auto advance = area.getHeight() / (float) cellHeight * (float) cellWidth;
    const auto total = (float) text.length() * advance;
    auto x = area.getX();

    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x += (area.getWidth() - total) / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        x += area.getWidth() - total;

    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto index = cellIndex (order, p.getAndAdvance());

        // An unknown character still takes its cell, so readouts keep their width.
        if (index >= 0)
            g.drawImage (strip.getClippedImage ({ cellWidth * index, 0, cellWidth, cellHeight }),
                         { x, area.getY(), advance, area.getHeight() },
                         juce::RectanglePlacement::stretchToFit, false);

        x += advance;
    }

    return total;
}
} // namespace vk
