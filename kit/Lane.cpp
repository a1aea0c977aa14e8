/*
 * Draws a horizontal value bar over the kit's window background, with up to four vertical markers
 * kept in fixed slots. setValue limits the value to 0..1 and drops tiny moves unless text comes
 * with them. It changes the accessible description without announcing it. The static helpers
 * compute the bar area, the filled part and the marker strips that paint uses.
 */
#include "kit/Lane.h"

#include "kit/Palette.h"
#include "kit/WidgetArt.h"

namespace vk
{
Lane::Lane (const juce::String& name) : barColour (palette::accent)
{
    setTitle (name);
    setInterceptsMouseClicks (true, false);
}

Lane::~Lane() = default;

void Lane::setValue (float newValue, const juce::String& text)
{
    const auto v = juce::jlimit (0.0f, 1.0f, newValue);

    // Example: 0.500 to 0.501 with empty text is dropped; any non-empty text goes through even
    // when the value is unchanged.
    if (std::abs (v - value) < valueTolerance && text.isEmpty())
        return;

    value = v;

    // A lane may be fed at audio-block rate, so it stays quiet: the description changes, no event.
    if (text.isNotEmpty())
        setDescription (getTitle() + ": " + text);

    repaint();
}

void Lane::setMarker (int index, float position, juce::Colour colour, const juce::String& label)
{
    if (index < 0 || index >= markerSlots)
        return;

    // An index outside 0..3 is ignored; setting a slot also marks it shown.
    markers[(size_t) index] = { juce::jlimit (0.0f, 1.0f, position), colour, label, true };
    repaint();
}

void Lane::clearMarkers()
{
    // Each slot goes back to its defaults, so shown is false and nothing is drawn.
    markers.fill ({});
    repaint();
}

juce::Rectangle<float> Lane::barArea (juce::Rectangle<float> bounds) noexcept
{
    const auto h = bounds.getHeight();
    // Example: a 200 × 20 bounds gives a 4.4 inset, so the area is 191.2 wide and 11.2 high.
    return { bounds.getX() + 0.22f * h, bounds.getY() + 0.22f * h,
             std::max (bounds.getWidth() - 0.44f * h, 0.0f), std::max (0.56f * h, 0.0f) };
}

juce::Rectangle<float> Lane::barFill (juce::Rectangle<float> area, float barValue, bool isBipolar) noexcept
{
    if (! isBipolar)
        return area.withWidth (barValue * area.getWidth());

    const auto centre = area.getX() + area.getWidth() / 2.0f;
    const auto offset = (barValue - 0.5f) * area.getWidth();
    // Example: area x 0, width 100, value 0.25 gives x 25, width 25; value 0.75 gives x 50, width
    // 25.
    return area.withX (std::min (centre, centre + offset)).withWidth (std::abs (offset));
}

juce::Rectangle<float> Lane::markerStrip (juce::Rectangle<float> bounds, juce::Rectangle<float> area,
                                          float position) noexcept
{
    const auto centre = area.getX() + position * area.getWidth();
    // A marker spans the full height of bounds, not just the bar area, so it stands out past the
    // fill.
    return { centre - 1.0f, bounds.getY(), 2.0f, bounds.getHeight() };
}

void Lane::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    drawWindowBackground (g, artKit, bounds, artScale (g, artKit), 3.0f);

    const auto area = barArea (bounds);

    // A lane too small for a bar shows only its background.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    g.setColour (barColour);
    g.fillRect (barFill (area, value, bipolar));

    for (const auto& marker : markers)
    {
        if (! marker.shown)
            continue;

        g.setColour (marker.colour);
        g.fillRect (markerStrip (bounds, area, marker.position));
    }
}

std::unique_ptr<juce::AccessibilityHandler> Lane::createAccessibilityHandler()
{
    return staticTextHandler (*this);
}
} // namespace vk
