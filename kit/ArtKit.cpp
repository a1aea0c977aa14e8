/*
 * Resolves image sets through the optional store and multiplies the physical pixel scale by the
 * kit's own.
 */
#include "kit/ArtKit.h"

#include "kit/ArtStore.h"

namespace vk
{
ImageSet* ArtKit::find (const juce::String& name) const
{
    return store != nullptr ? store->find (name) : nullptr;
}

float ArtKit::pixelScale (juce::Graphics& g) const
{
    return g.getInternalContext().getPhysicalPixelScaleFactor() * scale;
}
} // namespace vk
