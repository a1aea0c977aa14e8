/*
 * Builds the stack's shared material finishes. There are two shader factories that return
 * per-pixel lambdas colouring a point by its position, and four helpers that layer fills, drop
 * shadows and inner shadows on a Canvas. Every shadow offset is a multiple of one vector built
 * from the light's shadow direction, so all parts shade alike. Shaders capture the canvas density
 * when they are made, so each should be made from the canvas it will shade.
 */
#include "Surfaces.h"

#include <cmath>

namespace artgen::surface
{
namespace
{
const juce::Point<float> towardsShadow { light::shadowDx, light::shadowDy };
} // namespace

Canvas::Shader brushed (const Canvas& canvas, juce::Colour top, juce::Colour bottom, float y0, float y1,
                        float grain, std::uint32_t seed)
{
    const auto ppu = (float) canvas.density();

    return [=] (juce::Point<float> p, int px, int py)
    {
        // The gradient position is clamped, so points outside y0..y1 keep the end colours. For
        // example, with y0 = 10 and y1 = 30, a point at y = 20 gets t = 0.5.
        const float t = juce::jlimit (0.0f, 1.0f, (p.y - y0) / (y1 - y0));
        const auto base = top.interpolatedWith (bottom, t);

        // Long streaks and short scratches along x, a new curve on every device row, so a denser
        // image carries finer grain rather than the same grain enlarged.
        const float n = 0.40f * rowNoise ((float) px, py, 70.0f * ppu, seed)
                      + 0.25f * rowNoise ((float) px, py, 8.0f * ppu, seed ^ 0x51u)
                      + 0.15f * hashNoise (px, py, seed ^ 0xa7u)
                      + 0.30f * hashNoise (py, 0, seed ^ 0x3cu);
        return tone (base, n * grain);
    };
}

Canvas::Shader spun (const Canvas& canvas, juce::Point<float> centre, float radius, juce::Colour base, float grain,
                     std::uint32_t seed)
{
    const auto ppu = (float) canvas.density();
    // This points opposite the shadow offset, that is, towards the light.
    const float lightAngle = std::atan2 (-light::shadowDy, -light::shadowDx);

    return [=] (juce::Point<float> p, int, int)
    {
        const auto v = p - centre;
        const float r = v.getDistanceFromOrigin();
        // Squaring c makes the directions towards and away from the light equally bright, which
        // gives the two lobes.
        const float c = std::cos (std::atan2 (v.y, v.x) - lightAngle);
        const float c2 = c * c;

        // Turned metal lights up in a bow tie pointing at the lamp; the rings carry the grain.
        const float lobe = std::pow (c2, 12.0f) * 0.34f + std::pow (c2, 2.0f) * 0.10f;
        const float rings = 0.6f * rowNoise (r * ppu, 0, 1.4f, seed) + 0.4f * rowNoise (r * ppu, 1, 9.0f, seed);
        const float dish = (r / radius) * 0.06f;
        // For example, a pixel at r = radius, square to the light (c = 0), gets -0.10 + 0.06 =
        // -0.04 before the ring grain.
        return tone (base, lobe - 0.10f + dish + rings * grain);
    };
}

void recess (Canvas& canvas, const juce::Path& hole, juce::Colour inside, float depth)
{
    // The chamfer below the hole faces up into the light; the one above it faces away.
    canvas.dropShadow (hole, juce::Colours::white.withAlpha (0.30f), 0.25f, { 0.0f, 0.55f });
    canvas.dropShadow (hole, juce::Colours::black.withAlpha (0.45f), 0.3f, { 0.0f, -0.5f });
    canvas.fill (hole, inside);
    // Depth scales both the blur and the offset, so a deeper hole is shadowed further in from its
    // upper wall.
    canvas.innerShadow (hole, juce::Colours::black.withAlpha (0.9f), depth * 0.45f, towardsShadow * depth);
    canvas.innerShadow (hole, juce::Colours::white.withAlpha (0.08f), 0.3f, towardsShadow * -0.5f);
}

void castShadow (Canvas& canvas, const juce::Path& body, float height, float strength)
{
    // A wide, soft shadow is offset by 0.8 × height and a tight contact shadow by 0.25 × height.
    // The hairline keeps the blur above zero when height is 0.
    canvas.dropShadow (body, juce::Colours::black.withAlpha (0.42f * strength), height * 0.55f + canvas.hairline(),
                       towardsShadow * (height * 0.8f));
    canvas.dropShadow (body, juce::Colours::black.withAlpha (0.38f * strength), height * 0.18f + canvas.hairline(),
                       towardsShadow * (height * 0.25f));
}

void edgeLight (Canvas& canvas, const juce::Path& body, float width, float highlight, float shade)
{
    if (highlight > 0.0f)
        canvas.innerShadow (body, juce::Colours::white.withAlpha (highlight), width * 0.5f, towardsShadow * width);

    if (shade > 0.0f)
        canvas.innerShadow (body, juce::Colours::black.withAlpha (shade), width * 0.5f, towardsShadow * -width);
}

void ink (Canvas& canvas, const juce::Path& lettering, juce::Colour colour, float lip)
{
    if (lip > 0.0f)
    {
        // The lip is drawn on a copy shifted down by lip, before the ink, so the ink covers all of
        // it but the lower edge.
        auto below = lettering;
        below.applyTransform (juce::AffineTransform::translation (0.0f, lip));
        canvas.fill (below, juce::Colours::white.withAlpha (0.28f));
    }

    canvas.fill (lettering, colour);
}
} // namespace artgen::surface
