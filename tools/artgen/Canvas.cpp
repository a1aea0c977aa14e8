/*
 * Draws vector geometry given in design coordinates onto an ARGB software image, passing every
 * path through one translate-and-scale transform built from the design area and the pixel size.
 * Plain fills and strokes go straight to the Graphics object. Per-pixel shading and blurred
 * shadows are first rendered into a separate overlay image, which composite then draws at an
 * integer pixel position under whatever clip is current. Every clip change is wrapped in
 * saveState/restoreState, so each call leaves the clip as it found it. The free functions supply
 * hash-based noise, common shapes and colour toning.
 */
#include "Canvas.h"

#include <cmath>
#include <vector>

namespace artgen
{
namespace
{
// Separable Gaussian blur of a w x h single-channel buffer; edges repeat their last value.
void gaussianBlur (std::vector<float>& buf, int w, int h, float sigma)
{
    // A sigma below 0.3 puts almost all of the kernel's weight in its centre tap, so the buffer is
    // left unchanged; empty sizes also return.
    if (sigma < 0.3f || w <= 0 || h <= 0)
        return;

    // Three sigmas on each side hold nearly all of the Gaussian's weight: sigma 1.0 gives radius 3
    // and a 7-tap kernel.
    const int radius = (int) std::ceil (sigma * 3.0f);
    std::vector<float> kernel ((size_t) (2 * radius + 1));
    float sum = 0.0f;

    for (int i = -radius; i <= radius; ++i)
    {
        const float v = std::exp (-0.5f * (float) (i * i) / (sigma * sigma));
        kernel[(size_t) (i + radius)] = v;
        sum += v;
    }

    // Normalising makes the taps sum to 1, so a uniform area keeps its value and the blur neither
    // brightens nor darkens it.
    for (auto& v : kernel)
        v /= sum;

    std::vector<float> tmp (buf.size());

    // The horizontal pass writes into tmp and the vertical pass writes back into buf. Two 1-D
    // passes of 2r+1 taps each equal a 2-D Gaussian, and jlimit repeats the edge sample.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            float acc = 0.0f;

            for (int i = -radius; i <= radius; ++i)
                acc += kernel[(size_t) (i + radius)] * buf[(size_t) (y * w + juce::jlimit (0, w - 1, x + i))];

            tmp[(size_t) (y * w + x)] = acc;
        }

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            float acc = 0.0f;

            for (int i = -radius; i <= radius; ++i)
                acc += kernel[(size_t) (i + radius)] * tmp[(size_t) (juce::jlimit (0, h - 1, y + i) * w + x)];

            buf[(size_t) (y * w + x)] = acc;
        }
}

// Alternating xor-shifts and multiplies make every input bit affect every output bit, so
// neighbouring inputs give unrelated outputs.
std::uint32_t mix (std::uint32_t h) noexcept
{
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}
} // namespace

// sx and sy are device pixels per design pixel on each axis; a design area half the image's pixel
// width gives sx 2.
Canvas::Canvas (juce::Rectangle<float> designArea, int pixelWidth, int pixelHeight, int density)
    : img (juce::Image::ARGB, pixelWidth, pixelHeight, true, juce::SoftwareImageType()),
      g (img),
      area (designArea),
      sx ((float) pixelWidth / designArea.getWidth()),
      sy ((float) pixelHeight / designArea.getHeight()),
      dens (density)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
}

juce::AffineTransform Canvas::designToPixels() const noexcept
{
    return juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (sx, sy);
}

juce::Path Canvas::toPixels (const juce::Path& designPath) const
{
    auto p = designPath;
    p.applyTransform (designToPixels());
    return p;
}

void Canvas::fillAll (juce::Colour c)
{
    g.fillAll (c);
}

void Canvas::fill (const juce::Path& p, juce::Colour c)
{
    g.setColour (c);
    g.fillPath (toPixels (p));
}

void Canvas::fill (const juce::Path& p, const juce::ColourGradient& designGradient)
{
    auto grad = designGradient;
    grad.point1.applyTransform (designToPixels());
    grad.point2.applyTransform (designToPixels());
    g.setGradientFill (grad);
    g.fillPath (toPixels (p));
}

void Canvas::stroke (const juce::Path& p, float width, juce::Colour c, juce::PathStrokeType::EndCapStyle caps)
{
    juce::Path outline;
    // Stroking in design units before the transform makes the width scale with the canvas, so a
    // 1-unit line is 3 pixels wide at sx 3.
    juce::PathStrokeType (width, juce::PathStrokeType::curved, caps).createStrokedPath (outline, p);
    fill (outline, c);
}

void Canvas::shade (const juce::Path& region, const Shader& shader)
{
    const auto pixelRegion = toPixels (region);
    // Only whole pixels inside both the region's bounds and the image are shaded; a region lying
    // entirely off the image does nothing.
    const auto bounds = pixelRegion.getBounds().getSmallestIntegerContainer().getIntersection (img.getBounds());

    if (bounds.isEmpty())
        return;

    juce::Image overlay (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true, juce::SoftwareImageType());

    {
        juce::Image::BitmapData data (overlay, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < bounds.getHeight(); ++y)
            for (int x = 0; x < bounds.getWidth(); ++x)
            {
                const int px = bounds.getX() + x;
                const int py = bounds.getY() + y;
                // Each pixel is sampled at its centre, mapped back to design space. For example,
                // px 10 with sx 2 and area.x 0 gives design x 5.25, which is grid x 10 at density
                // 2.
                const juce::Point<float> design (area.getX() + ((float) px + 0.5f) / sx,
                                                 area.getY() + ((float) py + 0.5f) / sy);
                data.setPixelColour (x, y, shader (design, (int) std::floor (design.x * (float) dens),
                                                   (int) std::floor (design.y * (float) dens)));
            }
    }

    // The overlay is a rectangle; clipping to the anti-aliased region trims it to the shape's
    // outline.
    g.saveState();
    g.reduceClipRegion (pixelRegion);
    composite (overlay, bounds.getPosition());
    g.restoreState();
}

void Canvas::blurredMask (const juce::Path& pixelShape, float sigmaPixels, bool inverted, const juce::Colour& c,
                          juce::Rectangle<int> maskArea)
{
    if (maskArea.isEmpty())
        return;

    const int w = maskArea.getWidth();
    const int h = maskArea.getHeight();
    juce::Image mask (juce::Image::SingleChannel, w, h, true, juce::SoftwareImageType());

    {
        juce::Graphics mg (mask);
        mg.setColour (juce::Colours::white);
        mg.fillPath (pixelShape, juce::AffineTransform::translation ((float) -maskArea.getX(), (float) -maskArea.getY()));
    }

    std::vector<float> buf ((size_t) (w * h));

    {
        const juce::Image::BitmapData data (mask, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The single channel holds the coverage from 0 to 255, scaled here to 0..1.
                // Inverted turns the shape into a hole, which the inner shadow uses.
                const float v = (float) *data.getPixelPointer (x, y) / 255.0f;
                buf[(size_t) (y * w + x)] = inverted ? 1.0f - v : v;
            }
    }

    gaussianBlur (buf, w, h, sigmaPixels);

    juce::Image overlay (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());

    {
        juce::Image::BitmapData data (overlay, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                data.setPixelColour (x, y, c.withMultipliedAlpha (juce::jlimit (0.0f, 1.0f, buf[(size_t) (y * w + x)])));
    }

    composite (overlay, maskArea.getPosition());
}

void Canvas::dropShadow (const juce::Path& shape, juce::Colour c, float blur, juce::Point<float> offset)
{
    auto moved = shape;
    moved.applyTransform (juce::AffineTransform::translation (offset));
    const auto pixelShape = toPixels (moved);
    // blur is in design pixels but the kernel runs over device pixels, so it is scaled by sx: blur
    // 2 at sx 3 gives sigma 6.
    const float sigma = blur * sx;
    // The margin holds the blur's full reach plus two pixels, so the shadow's tail is not cut off
    // at the mask's edge; sigma 6 gives 20.
    const int margin = (int) std::ceil (sigma * 3.0f) + 2;
    blurredMask (pixelShape, sigma, false, c, pixelShape.getBounds().getSmallestIntegerContainer().expanded (margin));
}

void Canvas::innerShadow (const juce::Path& hollow, juce::Colour c, float blur, juce::Point<float> offset)
{
    auto moved = hollow;
    moved.applyTransform (juce::AffineTransform::translation (offset));
    const float sigma = blur * sx;
    // The mask area must also reach as far as the offset moves the shape on each axis, or the
    // shifted edge would fall outside it.
    const int margin = (int) std::ceil (sigma * 3.0f + std::abs (offset.x * sx) + std::abs (offset.y * sy)) + 2;
    const auto pixelHollow = toPixels (hollow);

    g.saveState();
    // The inverted mask is opaque outside the moved hollow. Clipping to the unmoved hollow keeps
    // only the strip that the offset uncovers along the rim.
    g.reduceClipRegion (pixelHollow);
    blurredMask (toPixels (moved), sigma, true, c, pixelHollow.getBounds().getSmallestIntegerContainer().expanded (margin));
    g.restoreState();
}

void Canvas::clipped (const juce::Path& region, const std::function<void()>& draw)
{
    g.saveState();
    g.reduceClipRegion (toPixels (region));
    draw();
    g.restoreState();
}

void Canvas::composite (const juce::Image& overlay, juce::Point<int> at)
{
    // drawImageAt uses the context's current opacity, which an earlier setColour with a
    // translucent colour can leave below 1. Resetting it leaves the overlay's own alpha as the
    // only fade.
    g.setOpacity (1.0f);
    g.drawImageAt (overlay, at.x, at.y);
}

float hashNoise (int x, int y, std::uint32_t seed) noexcept
{
    // Each coordinate is multiplied by its own odd constant and mixed in nested form, so (x, y)
    // and (y, x) hash differently; the seed selects an independent field.
    const auto h = mix ((std::uint32_t) x * 0x9e3779b1U ^ mix ((std::uint32_t) y * 0x85ebca77U ^ seed));
    // The low 24 bits, divided by about half their range and shifted down by 1, land at about
    // -1..1.
    return (float) (h & 0xffffffU) / (float) 0x7fffff - 1.0f;
}

float rowNoise (float x, int y, float wavelength, std::uint32_t seed) noexcept
{
    // In value noise, the cell index k picks hashed values at the integers k and k+1, blended by
    // t.
    const float u = x / wavelength;
    const float k = std::floor (u);
    float t = u - k;
    // Smoothstep, 3t² - 2t³, has zero slope at both ends, so the curve passes lattice points
    // without kinks: t 0.25 becomes 0.156.
    t = t * t * (3.0f - 2.0f * t);
    const int ki = (int) k;
    return hashNoise (ki, y, seed) * (1.0f - t) + hashNoise (ki + 1, y, seed) * t;
}

juce::Path roundedRect (juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

juce::Path circle (juce::Point<float> centre, float radius)
{
    juce::Path p;
    p.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
    return p;
}

juce::Path ring (juce::Point<float> centre, float outer, float inner)
{
    auto p = circle (centre, outer);
    // Even-odd filling makes the inner ellipse, which lies inside the outer one, a hole instead of
    // adding to it.
    p.setUsingNonZeroWinding (false);
    p.addEllipse (centre.x - inner, centre.y - inner, inner * 2.0f, inner * 2.0f);
    return p;
}

juce::Colour tone (juce::Colour c, float amount) noexcept
{
    // The target keeps c's alpha, so toning changes only the colour; amount -0.25 moves a quarter
    // of the way to black.
    const auto target = amount >= 0.0f ? juce::Colours::white.withAlpha (c.getFloatAlpha())
                                       : juce::Colours::black.withAlpha (c.getFloatAlpha());
    return c.interpolatedWith (target, std::abs (amount));
}
} // namespace artgen
