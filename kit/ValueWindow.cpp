/*
 * Draws a readout. paint lays the bezel or fallback box under the text and has drawGlyphText draw
 * it into a centred band. setText keeps the text and the accessible description in step,
 * announcing only when either changes.
 */
#include "kit/ValueWindow.h"

#include "kit/GlyphText.h"
#include "kit/Palette.h"
#include "kit/WidgetArt.h"

namespace vk
{
ValueWindow::ValueWindow (const juce::String& name)
{
    setTitle (name);
    setInterceptsMouseClicks (true, false);
}

ValueWindow::~ValueWindow() = default;

void ValueWindow::setText (const juce::String& newText, const juce::String& spokenText)
{
    const auto description = getTitle() + ": " + (spokenText.isNotEmpty() ? spokenText : newText);

    // The description is compared as well as the text, so the same text with a new spoken form is
    // still announced.
    if (newText == text && description == getDescription())
        return;

    text = newText;
    announce (*this, description);
    repaint();
}

void ValueWindow::setDim (bool shouldBeDim)
{
    if (shouldBeDim == dim)
        return;

    dim = shouldBeDim;
    repaint();
}

juce::Rectangle<float> ValueWindow::textBand (juce::Rectangle<float> bounds) const noexcept
{
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();
    // Insets 6% of the width on each side and centres a band textHeight tall: for a 100x40 window
    // at 0.62 this gives x 6, width 88, y 7.6, height 24.8.
    return { bounds.getX() + 0.06f * w, bounds.getY() + (1.0f - textHeight) * h / 2.0f, w - 0.12f * w, textHeight * h };
}

void ValueWindow::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto scale = artScale (g, artKit);
    drawWindowBackground (g, artKit, bounds, scale, 4.0f);

    if (text.isEmpty())
        return;

    // drawGlyphText takes a kit by reference, so a default-constructed one is passed when none is
    // set.
    static const ArtKit noArt;
    drawGlyphText (g, artKit != nullptr ? *artKit : noArt, text, textBand (bounds), juce::Justification::centred,
                   scale, dim ? palette::textDim : palette::text);
}

std::unique_ptr<juce::AccessibilityHandler> ValueWindow::createAccessibilityHandler()
{
    return staticTextHandler (*this);
}
} // namespace vk
