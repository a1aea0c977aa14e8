#pragma once

#include "kit/ArtKit.h"
#include "kit/ArtSource.h"
#include "kit/ImageSet.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vk
{
/** Splits "cap01x_png" into base "cap0", scale 1 and extension "png". The scale suffix may carry an
    underscore ("panel_2x_png"); without one the scale is 1. False when there is no usable split. */
bool parseResourceName (const juce::String& resourceName, juce::String& base, int& scale, juce::String& extension);

/** The parsed art of one source: image sets by base name (bytes only, decoded when drawn) and the
    manifests, "common" documents before "art" documents, later ones taking precedence. */
class ArtStore
{
public:
    explicit ArtStore (const ArtSource& source);

    /** The non-empty set of that base name, or null. */
    [[nodiscard]] ImageSet* find (const juce::String& name) const;

    [[nodiscard]] ArtKit makeKit() const;

    std::map<std::string, std::unique_ptr<ImageSet>> images;
    std::vector<juce::var> manifests;

private:
    JUCE_DECLARE_NON_COPYABLE (ArtStore)
};
} // namespace vk
