/*
 * Draws the round logo badge inside a 44-unit design square. It paints in layers: a cast shadow
 * and gradient-lit metal disc, a darker spun enamel field inset within the rim, a shadowed mark
 * with two accent strokes, and finally a faint glaze clipped to the field. Each fill covers the
 * ones before it, so the order of the steps sets what shows.
 */
#include "Stack.h"

#include "Surfaces.h"

namespace artgen
{
void logoBadge (Canvas& c)
{
    const juce::Point<float> m { 22.0f, 22.0f };
    // A radius of 20.2 around (22, 22) leaves 1.8 units of the square free for the cast shadow.
    const float r = 20.2f;
    const auto disc = circle (m, r);

    // A turned metal rim around a dark enamel field, fixed to the front like a name badge.
    surface::castShadow (c, disc, 0.9f);
    // The gradient runs diagonally from (m.x - 0.6r, m.y - r) to (m.x + 0.6r, m.y + r), light at
    // the upper left and dark at the lower right.
    c.fill (disc, juce::ColourGradient (juce::Colour (0xfff4f2ec), m.x - r * 0.6f, m.y - r,
                                        juce::Colour (0xff4c4b47), m.x + r * 0.6f, m.y + r, false));
    surface::edgeLight (c, disc, 0.7f, 0.4f, 0.4f);

    // A field radius of 17.6 leaves a 2.6-unit band of rim showing.
    const float fieldRadius = r - 2.6f;
    const auto field = circle (m, fieldRadius);
    // A half-unit dark ring just outside the field separates the rim from the enamel.
    c.fill (ring (m, fieldRadius + 0.5f, fieldRadius), juce::Colours::black.withAlpha (0.5f));
    c.shade (field, surface::spun (c, m, fieldRadius, juce::Colour (0xff2b2825), 0.05f, 201));
    // The offset is the light's shadow direction scaled by 1.2, so the field reads as recessed.
    c.innerShadow (field, juce::Colours::black.withAlpha (0.6f), 0.8f, { light::shadowDx * 1.2f, light::shadowDy * 1.2f });

    // The mark: two peaks making an M, with the wind running under them.
    juce::Path peaks;
    // Five points give the M: feet at y + 4.5, peaks at y - 7 and the middle valley at y + 1.2.
    peaks.startNewSubPath (m.x - 10.0f, m.y + 4.5f);
    peaks.lineTo (m.x - 5.0f, m.y - 7.0f);
    peaks.lineTo (m.x, m.y + 1.2f);
    peaks.lineTo (m.x + 5.0f, m.y - 7.0f);
    peaks.lineTo (m.x + 10.0f, m.y + 4.5f);

    juce::Path wind;
    wind.startNewSubPath (m.x - 11.0f, m.y + 8.6f);
    wind.cubicTo (m.x - 4.0f, m.y + 5.4f, m.x + 3.0f, m.y + 11.4f, m.x + 11.0f, m.y + 7.2f);
    juce::Path breeze;
    breeze.startNewSubPath (m.x - 6.5f, m.y + 12.2f);
    breeze.cubicTo (m.x - 1.5f, m.y + 10.4f, m.x + 2.5f, m.y + 13.8f, m.x + 7.0f, m.y + 11.6f);

    // Turns a centre line into an outline with curved joints and rounded ends, so it can be filled
    // and shadowed like any shape.
    auto strokeOf = [] (const juce::Path& centreLine, float width)
    {
        juce::Path out;
        juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (out, centreLine);
        return out;
    };

    const auto mark = strokeOf (peaks, 2.3f);
    c.dropShadow (mark, juce::Colours::black.withAlpha (0.6f), 0.4f, { light::shadowDx * 0.5f, light::shadowDy * 0.5f });
    // Both x values are 0, so the gradient is vertical and runs from the peak tops down to the
    // feet.
    c.fill (mark, juce::ColourGradient (juce::Colour (0xfff7f0e2), 0.0f, m.y - 7.0f, juce::Colour (0xffc9bfae), 0.0f, m.y + 5.0f, false));
    c.fill (strokeOf (wind, 1.3f), colours::accent);
    c.fill (strokeOf (breeze, 0.9f), colours::accent.withAlpha (0.8f));

    // Glaze over the enamel.
    c.clipped (field, [&]
    {
        // The circle sits 0.45 field radii above centre, and its white fades to clear by centre
        // height.
        c.fill (circle ({ m.x, m.y - fieldRadius * 0.45f }, fieldRadius * 0.75f),
                juce::ColourGradient (juce::Colours::white.withAlpha (0.09f), 0.0f, m.y - fieldRadius,
                                      juce::Colours::white.withAlpha (0.0f), 0.0f, m.y, false));
    });
}
} // namespace artgen
