/*
 * Paints a text button from the kit's "button" filmstrip, picking the frame from the toggle, hover
 * and press states, then labels it with a cell of the "words" strip or with glyph text. With no
 * usable button art it paints as the look-and-feel's text button. setWords chooses the label cell
 * and repaints.
 */
#include "kit/ArtButton.h"

#include "kit/GlyphText.h"
#include "kit/Manifest.h"
#include "kit/Palette.h"
#include "kit/WidgetArt.h"

namespace vk
{
ArtButton::ArtButton (const juce::String& name) : juce::TextButton (name)
{
    setTitle (name);
    setDescription (name);
}

ArtButton::~ArtButton() = default;

void ArtButton::setWords (int cell, int cells)
{
    wordsCell = cell;
    wordsCells = cells;
    repaint();
}

juce::Rectangle<float> ArtButton::textArea (juce::Rectangle<float> bounds) noexcept
{
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();
    return { bounds.getX() + 0.1f * w, bounds.getY() + 0.3f * h, 0.8f * w, 0.4f * h };
}

void ArtButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Without a kit, or when usable rejects its button strip, strip stays null and the fallback
    // paints.
    const auto* strip = artKit != nullptr ? usable (artKit->button) : nullptr;

    if (strip == nullptr)
    {
        juce::TextButton::paintButton (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    const auto bounds = getLocalBounds().toFloat();
    const auto scale = artKit->pixelScale (g);
    const auto on = getToggleState();
    const auto frames = frameCount (artKit->manifests, "button", 2);
    strip->drawFrame (g, bounds, scale, buttonFrame (frames, on, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown),
                      frames);

    // Words are tried only when a cell is set with a positive count; if the strip is missing or
    // drawFrame reports failure, glyph text is drawn instead.
    if (wordsCell >= 0 && wordsCells > 0)
        if (const auto* words = usable (artKit->find ("words")))
            if (words->drawFrame (g, bounds, scale, wordsCell, wordsCells))
                return;

    // Dark letters on the lit cell; a press alone does not light it.
    drawGlyphText (g, *artKit, getButtonText(), textArea (bounds), juce::Justification::centred, scale,
                   on ? palette::background : palette::text);
}
} // namespace vk
