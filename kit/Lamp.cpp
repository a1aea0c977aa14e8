/*
 * Draws a status lamp, either from one cell of the art kit's lamp filmstrip or, when that is
 * missing or fails to draw, as a coloured disc. Lit states get a translucent halo, and every state
 * gets a dark rim. stateCode maps every state outside 0..2 to a single code, 3, so frameFor and
 * colourFor agree on it. setState keeps the state and the spoken description in step and repaints
 * only when either changes.
 */
#include "kit/Lamp.h"

#include "kit/Manifest.h"
#include "kit/Palette.h"
#include "kit/WidgetArt.h"

namespace vk
{
namespace
{
    // Every state that is not unlit, amber or green shares the last look.
    int stateCode (int state) noexcept
    {
        return state >= 0 && state <= 2 ? state : 3;
    }

    float shorterSide (juce::Rectangle<float> bounds) noexcept
    {
        return std::max (std::min (bounds.getWidth(), bounds.getHeight()), 0.0f);
    }
} // namespace

Lamp::Lamp (const juce::String& name)
{
    setTitle (name);
    setDescription (name + ": off");
    setInterceptsMouseClicks (false, false);
}

void Lamp::setState (int newState, const juce::String& words)
{
    // Example: title "Input" with empty words gives "Input: off".
    const auto description = getTitle() + ": " + (words.isNotEmpty() ? words : juce::String ("off"));

    // A new state with the same words, or new words with the same state, still counts as a change.
    if (newState == state && description == getDescription())
        return;

    state = newState;
    announce (*this, description);
    repaint();
}

int Lamp::frameFor (int lampState, int frames) noexcept
{
    // Example: a 3-cell strip and state 5 give code 3, clamped to cell 2, the last.
    return std::min (frames - 1, stateCode (lampState));
}

juce::Rectangle<float> Lamp::discBounds (juce::Rectangle<float> bounds) noexcept
{
    // Example: bounds 40 × 20 at the origin give d = 20 and a disc at (12.4, 2.4), 15.2 across.
    const auto d = shorterSide (bounds);
    const auto w = std::max (bounds.getWidth(), 0.0f);
    const auto h = std::max (bounds.getHeight(), 0.0f);
    return { bounds.getX() + (w - d) / 2.0f + 0.12f * d, bounds.getY() + (h - d) / 2.0f + 0.12f * d,
             0.76f * d, 0.76f * d };
}

juce::Colour Lamp::colourFor (int lampState) noexcept
{
    switch (stateCode (lampState))
    {
        case 0: return palette::outline;
        case 1: return palette::warning;
        case 2: return palette::good;
        default: return palette::accent;
    }
}

void Lamp::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    if (artKit != nullptr)
    {
        if (const auto* strip = usable (artKit->lamp))
        {
            const auto frames = frameCount (artKit->manifests, "lamp", 3);

            if (strip->drawFrame (g, bounds, artKit->pixelScale (g), frameFor (state, frames), frames))
                return;
        }
    }

    const auto d = shorterSide (bounds);
    const auto disc = discBounds (bounds);
    const auto colour = colourFor (state);

    g.setColour (colour);
    g.fillEllipse (disc);

    // State 0 is unlit, so it gets no halo.
    if (state != 0)
    {
        g.setColour (colour.withAlpha (0.25f));
        g.fillEllipse (disc.expanded (haloGrowth * d));
    }

    g.setColour (palette::background.withAlpha (0.6f));
    // The rim is at least one pixel wide, so it stays visible on tiny lamps.
    g.drawEllipse (disc, std::max (0.06f * d, 1.0f));
}

std::unique_ptr<juce::AccessibilityHandler> Lamp::createAccessibilityHandler()
{
    return staticTextHandler (*this);
}
} // namespace vk
