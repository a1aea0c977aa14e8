#pragma once

#include "kit/ArtSource.h"
#include "kit/ArtStore.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

namespace vk
{
/** The parsed art of every open editor, keyed by art source. Editors own it through shared
    pointers; it dies with the last of them, and the next editor parses the art again.
    One per loaded binary: each deliverable has its own. */
class ArtStoreCache
{
public:
    ArtStoreCache() = default;

    /** The live cache, or a new empty one when no editor holds one. */
    [[nodiscard]] static std::shared_ptr<ArtStoreCache> shared();

    /** The store of that source, built on the first request. A source is identified by the
        address of its names array alone. Valid while this cache lives. */
    [[nodiscard]] ArtStore* get (const ArtSource& source);

    juce::CriticalSection lock;
    std::map<const char* const*, std::unique_ptr<ArtStore>> stores;

private:
    JUCE_DECLARE_NON_COPYABLE (ArtStoreCache)
};
} // namespace vk
