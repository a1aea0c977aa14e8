/*
 * Holds up to three encoded images of one art, at densities 1 to 3, by pointer to their bytes,
 * decoding each on first use and keeping the result in its slot. best chooses a slot for a
 * display's pixel scale, and every drawing method goes through it: whole into an area, one frame
 * of a horizontal strip, or scaled and rotated about the area's centre.
 */
#include "kit/ImageSet.h"

#include <cmath>

namespace vk
{
namespace
{
    const juce::Image& nullImage()
    {
        static const juce::Image none;
        return none;
    }

    bool hasArea (juce::Rectangle<float> area) noexcept
    {
        return area.getWidth() > 0.0f && area.getHeight() > 0.0f;
    }
} // namespace

void ImageSet::add (int scale, const char* data, int size) noexcept
{
    // Slots are indexed by the scale itself; out-of-range scales and empty data are ignored. Only
    // the pointer is kept, so the bytes must outlive the set.
    if (scale < 1 || scale > 3 || data == nullptr || size <= 0)
        return;

    auto& slot = slots[(size_t) scale];
    slot.data = data;
    slot.size = size;
    maxScale = std::max (maxScale, scale);
}

const juce::Image& ImageSet::decoded (int scale) const
{
    auto& slot = slots[(size_t) scale];

    // A failed decode leaves the slot empty, so the next request tries again.
    if (! slot.image.isValid() && slot.data != nullptr)
        slot.image = juce::ImageFileFormat::loadFrom (slot.data, (size_t) slot.size);

    return slot.image;
}

const juce::Image& ImageSet::best (float pixelScale) const
{
    if (maxScale <= 0)
        return nullImage();

    // The 0.001 slack keeps a density of exactly 1 or 2 (give or take rounding) on the smaller art.
    const auto wanted = (int) juce::jlimit (1.0f, 3.0f, std::ceil (pixelScale - 0.001f));

    // Denser art is tried first, up to 3, then less dense art downward.
    for (int s = wanted; s <= 3; ++s)
        if (slots[(size_t) s].data != nullptr)
            return decoded (s);

    for (int s = wanted - 1; s >= 1; --s)
        if (slots[(size_t) s].data != nullptr)
            return decoded (s);

    return nullImage();
}

const juce::Image& ImageSet::imageAt (int scale) const
{
    jassert (scale >= 1 && scale <= 3);

    if (scale < 1 || scale > 3)
        return nullImage();

    return decoded (scale);
}

std::pair<int, int> ImageSet::baseSize() const
{
    if (maxScale <= 0)
        return { 0, 0 };

    const auto& image = decoded (maxScale);

    if (! image.isValid())
        return { 0, 0 };

    // The size at density 1, from the densest image: a 300 by 150 image at scale 3 gives 100 by
    // 50.
    return { image.getWidth() / maxScale, image.getHeight() / maxScale };
}

bool ImageSet::draw (juce::Graphics& g, juce::Rectangle<float> area, float pixelScale,
                     juce::RectanglePlacement placement) const
{
    if (! hasArea (area))
        return false;

    const auto& image = best (pixelScale);

    if (! image.isValid())
        return false;

    g.drawImage (image, area, placement, false);
    return true;
}

bool ImageSet::drawFrame (juce::Graphics& g, juce::Rectangle<float> area, float pixelScale,
                          int frame, int frameCount) const
{
    if (! hasArea (area) || frameCount < 1)
        return false;

    const auto& strip = best (pixelScale);

    if (! strip.isValid())
        return false;

    // Frames are equal slices of the strip's width; a strip narrower than the frame count has no
    // frames.
    const auto cellWidth = strip.getWidth() / frameCount;

    if (cellWidth < 1)
        return false;

    // An out-of-range frame draws the nearest end frame: frame 7 of 5 draws the last.
    const auto cell = juce::jlimit (0, frameCount - 1, frame);
    g.drawImage (strip.getClippedImage ({ cellWidth * cell, 0, cellWidth, strip.getHeight() }),
                 area, juce::RectanglePlacement::stretchToFit, false);
    return true;
}

bool ImageSet::drawRotated (juce::Graphics& g, juce::Rectangle<float> area, float pixelScale, float angle) const
{
    if (! hasArea (area))
        return false;

    const auto& image = best (pixelScale);

    if (! image.isValid() || image.getWidth() < 1)
        return false;

    const auto w = (float) image.getWidth();
    const auto h = (float) image.getHeight();
    // One factor from the area's width scales both axes, so the aspect ratio is kept and the
    // height may not match the area's.
    const auto k = area.getWidth() / w;
    const auto centre = area.getCentre();

    // Moves the image's centre to the origin, scales, rotates by angle in radians about that
    // centre, then places it on the area's centre.
    const auto transform = juce::AffineTransform::translation (-w / 2.0f, -h / 2.0f)
                               .scaled (k)
                               .rotated (angle)
                               .translated (centre.x, centre.y);

    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (image, transform, false);
    return true;
}
} // namespace vk
