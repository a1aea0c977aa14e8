#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <utility>

namespace vk
{
/** One art name at 1x, 2x and 3x. Holds the undecoded bytes (never copied) and decodes a variant
    only when a paint first needs that density. Not thread-safe: draw from the message thread. */
struct ImageSet
{
    struct Slot
    {
        const char* data = nullptr;
        int size = 0;
        juce::Image image;
    };

    /** Takes the bytes for scale 1..3; anything else is ignored. */
    void add (int scale, const char* data, int size) noexcept;

    /** The variant for a physical pixel density, decoded on first use; null when none decodes. */
    [[nodiscard]] const juce::Image& best (float pixelScale) const;
    /** One slot's image, scale 1..3, decoded on first use. */
    [[nodiscard]] const juce::Image& imageAt (int scale) const;
    /** The set's size in design pixels: the largest variant divided by its scale; (0, 0) if none. */
    [[nodiscard]] std::pair<int, int> baseSize() const;

    bool draw (juce::Graphics& g, juce::Rectangle<float> area, float pixelScale,
               juce::RectanglePlacement placement) const;
    /** Draws one cell of a left-to-right filmstrip stretched into area. */
    bool drawFrame (juce::Graphics& g, juce::Rectangle<float> area, float pixelScale,
                    int frame, int frameCount) const;
    /** Draws the image turned by angle radians about its centre; the area's width sets the size. */
    bool drawRotated (juce::Graphics& g, juce::Rectangle<float> area, float pixelScale, float angle) const;

    // Index 0 is never filled so a slot is addressed by its scale.
    mutable std::array<Slot, 4> slots {};
    int maxScale = 0;

private:
    const juce::Image& decoded (int scale) const;
};

/** The set when it holds something to draw, else null: a missing set and an empty one look alike. */
[[nodiscard]] inline const ImageSet* usable (const ImageSet* set) noexcept
{
    return set != nullptr && set->maxScale > 0 ? set : nullptr;
}
} // namespace vk
