#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>

namespace artgen
{
/** Where the light comes from, shared by every picture: high and a little to the left, so top
    edges catch it and shadows fall down and slightly right. */
namespace light
{
    inline constexpr float shadowDx = 0.35f;
    inline constexpr float shadowDy = 1.0f;
}

/** A picture being drawn. Geometry is given in design pixels (the 520 x 416 face space); the
    canvas maps it onto its own pixels, so the same drawing code renders a 1x, 2x or 3x image, or a
    sprite cut to its layout rectangle, at that image's own resolution. */
class Canvas
{
public:
    /** A transparent image of pixelWidth x pixelHeight showing the design rectangle area. */
    Canvas (juce::Rectangle<float> area, int pixelWidth, int pixelHeight, int density);

    [[nodiscard]] const juce::Image& image() const noexcept { return img; }
    /** The nominal density, 1, 2 or 3: sizes texture grain and decides how fine detail can be. */
    [[nodiscard]] int density() const noexcept { return dens; }
    /** Device pixels per design pixel, horizontally. */
    [[nodiscard]] float pixelsPerUnit() const noexcept { return sx; }
    /** The smallest detail worth drawing, in design pixels: half a device pixel. */
    [[nodiscard]] float hairline() const noexcept { return 0.5f / sx; }

    [[nodiscard]] juce::AffineTransform designToPixels() const noexcept;
    [[nodiscard]] juce::Path toPixels (const juce::Path& designPath) const;

    void fillAll (juce::Colour c);
    void fill (const juce::Path& p, juce::Colour c);
    void fill (const juce::Path& p, const juce::ColourGradient& designGradient);
    void stroke (const juce::Path& p, float width, juce::Colour c,
                 juce::PathStrokeType::EndCapStyle caps = juce::PathStrokeType::rounded);

    /** Colour of each pixel as a function of its design position and of the cell that position
        falls in on the face's pixel grid at this density (design position times density, rounded
        down), composited over the canvas inside region. Grain keyed to that grid comes out the
        same in the panel and in a sprite cut from any rectangle of it. */
    using Shader = std::function<juce::Colour (juce::Point<float> design, int gridX, int gridY)>;
    void shade (const juce::Path& region, const Shader& shader);

    /** A soft shadow (or, with a light colour, a glow) of shape moved by offset, blurred by blur
        design pixels (the Gaussian's sigma). */
    void dropShadow (const juce::Path& shape, juce::Colour c, float blur, juce::Point<float> offset);
    /** The shadow that the rim of a hollow casts inside it: dark towards the edge opposite offset. */
    void innerShadow (const juce::Path& hollow, juce::Colour c, float blur, juce::Point<float> offset);

    /** Runs draw with the canvas clipped to region (anti-aliased). */
    void clipped (const juce::Path& region, const std::function<void()>& draw);

private:
    void composite (const juce::Image& overlay, juce::Point<int> at);
    void blurredMask (const juce::Path& pixelShape, float sigmaPixels, bool inverted, const juce::Colour& c,
                      juce::Rectangle<int> area);

    juce::Image img;
    juce::Graphics g;
    juce::Rectangle<float> area;
    float sx, sy;
    int dens;

    JUCE_DECLARE_NON_COPYABLE (Canvas)
};

/** Deterministic noise in -1..1 from integer coordinates and a seed. */
[[nodiscard]] float hashNoise (int x, int y, std::uint32_t seed) noexcept;

/** Smooth one-dimensional value noise in -1..1 along x, a fresh curve for every row y. */
[[nodiscard]] float rowNoise (float x, int y, float wavelength, std::uint32_t seed) noexcept;

/** Shorthands for the shapes most pictures are made of, in design pixels. */
[[nodiscard]] juce::Path roundedRect (juce::Rectangle<float> r, float corner);
[[nodiscard]] juce::Path circle (juce::Point<float> centre, float radius);
[[nodiscard]] juce::Path ring (juce::Point<float> centre, float outer, float inner);

/** c lightened (amount > 0) or darkened (amount < 0) by a fraction of the way to white or black. */
[[nodiscard]] juce::Colour tone (juce::Colour c, float amount) noexcept;
} // namespace artgen
