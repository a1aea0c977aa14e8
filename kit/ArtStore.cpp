/*
 * Builds an image cache from a product's embedded resources. Each resource name is split into a
 * base, an optional scale suffix and an extension. "json" entries whose base is common or art
 * become manifests, and "png" entries are grouped by base into image sets, one image per scale.
 * find returns a set only if its maxScale is positive. makeKit copies the named sets and the
 * manifests into an ArtKit that points back at this store, so the store must outlive the kit.
 */
#include "kit/ArtStore.h"

#include "kit/Manifest.h"

namespace vk
{
namespace
{
    bool isScaleDigit (juce::juce_wchar c) noexcept
    {
        return c >= '1' && c <= '3';
    }
} // namespace

bool parseResourceName (const juce::String& resourceName, juce::String& base, int& scale, juce::String& extension)
{
    const auto underscore = resourceName.lastIndexOfChar ('_');

    // With no underscore, or one at the start, there is no base, so the name is rejected.
    if (underscore <= 0)
        return false;

    extension = resourceName.substring (underscore + 1).toLowerCase();
    base = resourceName.substring (0, underscore);
    scale = 1;

    const auto n = base.length();

    // For example, "knob_2x_png" gives extension "png", base "knob" and scale 2, and "knob2x_png"
    // gives the same; only the digits 1 to 3 count, otherwise scale stays 1.
    if (n >= 3 && base[n - 3] == '_' && isScaleDigit (base[n - 2]) && base[n - 1] == 'x')
    {
        scale = (int) (base[n - 2] - '0');
        base = base.dropLastCharacters (3);
    }
    else if (n > 2 && isScaleDigit (base[n - 2]) && base[n - 1] == 'x')
    {
        scale = (int) (base[n - 2] - '0');
        base = base.dropLastCharacters (2);
    }

    return base.isNotEmpty();
}

ArtStore::ArtStore (const ArtSource& source)
{
    if (source.names == nullptr || source.count <= 0 || source.lookup == nullptr)
        return;

    juce::String base, extension;
    int scale = 1;

    // Common manifests are added before art ones, each group in resource order.
    for (const auto* document : { "common", "art" })
    {
        for (int i = 0; i < source.count; ++i)
        {
            if (! parseResourceName (juce::String::fromUTF8 (source.names[i]), base, scale, extension)
                || extension != "json" || base != document)
                continue;

            int size = 0;
            const auto* data = source.lookup (source.names[i], size);
            addManifest (manifests, data, size);
        }
    }

    for (int i = 0; i < source.count; ++i)
    {
        if (! parseResourceName (juce::String::fromUTF8 (source.names[i]), base, scale, extension)
            || extension != "png")
            continue;

        int size = 0;
        const auto* data = source.lookup (source.names[i], size);

        if (data == nullptr || size <= 0)
            continue;

        auto& set = images[base.toStdString()];

        if (set == nullptr)
            set = std::make_unique<ImageSet>();

        set->add (scale, data, size);
    }
}

ImageSet* ArtStore::find (const juce::String& name) const
{
    const auto it = images.find (name.toStdString());

    if (it == images.end() || it->second->maxScale <= 0)
        return nullptr;

    return it->second.get();
}

ArtKit ArtStore::makeKit() const
{
    ArtKit kit;
    kit.knob = find ("knob");
    kit.toggle = find ("toggle");
    kit.button = find ("button");
    kit.lamp = find ("lamp");
    kit.bezel = find ("bezel");
    kit.glyphs = find ("glyphs");
    kit.panel = find ("panel");
    kit.lettering = find ("lettering");
    kit.selector = find ("selector");
    kit.manifests = manifests;
    kit.store = this;
    kit.scale = 1.0f;
    return kit;
}
} // namespace vk
