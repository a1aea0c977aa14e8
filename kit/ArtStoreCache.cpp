#include "kit/ArtStoreCache.h"

namespace vk
{
namespace
{
    // Never owns the cache, so it cannot outlive the editors; at exit it only drops a weak
    // reference. Internal linkage (and the hidden visibility of the shared code) keeps it
    // private to the binary it is linked into.
    struct Holder
    {
        juce::SpinLock lock;
        std::weak_ptr<ArtStoreCache> cache;
    };

    Holder& holder()
    {
        static Holder instance;
        return instance;
    }
} // namespace

std::shared_ptr<ArtStoreCache> ArtStoreCache::shared()
{
    auto& h = holder();
    const juce::SpinLock::ScopedLockType sl (h.lock);

    if (auto live = h.cache.lock())
        return live;

    auto created = std::make_shared<ArtStoreCache>();
    h.cache = created;
    return created;
}

ArtStore* ArtStoreCache::get (const ArtSource& source)
{
    const juce::ScopedLock sl (lock);

    auto& store = stores[source.names];

    if (store == nullptr)
        store = std::make_unique<ArtStore> (source);

    return store.get();
}
} // namespace vk
