/*
 * Holds drawing and accessibility helpers shared by the kit's widgets: the art density, the
 * mapping from a button state to a strip cell, the readout bezel with its two fallbacks, and the
 * announcement of a changed description.
 */
#include "kit/WidgetArt.h"

#include "kit/Palette.h"

namespace vk
{
float artScale (juce::Graphics& g, const ArtKit* kit)
{
    return kit != nullptr ? kit->pixelScale (g) : 1.0f;
}

int buttonFrame (int frames, bool on, bool highlighted, bool down) noexcept
{
    // Down or on beats hover: with 3 frames, hover alone gives 2; with 2 frames, hover gives 0;
    // the min keeps a one-frame strip at cell 0.
    const auto look = down || on ? 1 : (frames > 2 && highlighted ? 2 : 0);
    return std::min (frames - 1, look);
}

void drawWindowBackground (juce::Graphics& g, const ArtKit* kit, juce::Rectangle<float> bounds,
                           float scale, float cornerSize)
{
    if (kit != nullptr && kit->bezel != nullptr && bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
    {
        const auto& image = kit->bezel->best (scale);

        if (image.isValid())
        {
            g.drawImage (image, bounds, juce::RectanglePlacement::stretchToFit, false);
            return;
        }
    }

    // Panel art has the window's recess painted in; a drawn box would hide it.
    if (kit != nullptr && usable (kit->panel) != nullptr)
        return;

    g.setColour (palette::background.darker (0.4f));
    g.fillRoundedRectangle (bounds, cornerSize);
    g.setColour (palette::outline);
    // Inset by half a pixel so the 1-pixel stroke stays inside bounds; the max keeps a width or
    // height under one pixel from going negative.
    g.drawRoundedRectangle ({ bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                              std::max (bounds.getWidth() - 1.0f, 0.0f), std::max (bounds.getHeight() - 1.0f, 0.0f) },
                            cornerSize, 1.0f);
}

std::unique_ptr<juce::AccessibilityHandler> staticTextHandler (juce::Component& component)
{
    return std::make_unique<juce::AccessibilityHandler> (component, juce::AccessibilityRole::staticText);
}

void announce (juce::Component& component, const juce::String& description)
{
    component.setDescription (description);

    if (auto* handler = component.getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}
} // namespace vk
