#pragma once

#include "kit/ImageSet.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace vk
{
class ArtStore;

/** An editor's view of its art. The set and store pointers point into the shared art cache,
    which the editor keeps alive for as long as it holds this kit. */
struct ArtKit
{
    /** The store's set of that name, or null (also without a store). */
    [[nodiscard]] ImageSet* find (const juce::String& name) const;

    /** The density to draw art at: the context's physical pixel scale times the editor's scale. */
    [[nodiscard]] float pixelScale (juce::Graphics& g) const;

    ImageSet* knob = nullptr;
    ImageSet* toggle = nullptr;
    ImageSet* button = nullptr;
    ImageSet* lamp = nullptr;
    ImageSet* bezel = nullptr;
    ImageSet* glyphs = nullptr;
    ImageSet* panel = nullptr;
    ImageSet* lettering = nullptr;
    ImageSet* selector = nullptr;

    std::vector<juce::var> manifests;
    const ArtStore* store = nullptr;
    float scale = 1.0f;
};
} // namespace vk
