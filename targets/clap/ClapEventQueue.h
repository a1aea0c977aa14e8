#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace clapwrap
{

/** A bounded queue that any thread may push to and any thread may pop from, without locks or
    allocation: parameter changes made by the editor (message thread) or by the processor itself
    (possibly the audio thread) wait here until process() or flush() hands them to the host.
    Each slot carries a sequence number, so a producer claims a slot with one compare-exchange and
    publishes it with one release store.
*/
template <typename Item, size_t capacity>
class EventQueue
{
    static_assert (capacity >= 2 && (capacity & (capacity - 1)) == 0, "capacity must be a power of two");

public:
    EventQueue() noexcept
    {
        for (size_t i = 0; i < capacity; ++i)
            slots[i].sequence.store (i, std::memory_order_relaxed);
    }

    /** False when the queue is full; the item is then dropped. */
    bool push (const Item& item) noexcept
    {
        auto pos = writePos.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& slot = slots[pos & (capacity - 1)];
            const auto seq = slot.sequence.load (std::memory_order_acquire);
            const auto diff = static_cast<std::ptrdiff_t> (seq) - static_cast<std::ptrdiff_t> (pos);

            if (diff == 0)
            {
                if (writePos.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                {
                    slot.item = item;
                    slot.sequence.store (pos + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (diff < 0)
            {
                return false;
            }
            else
            {
                pos = writePos.load (std::memory_order_relaxed);
            }
        }
    }

    /** False when the queue is empty. */
    bool pop (Item& out) noexcept
    {
        auto pos = readPos.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& slot = slots[pos & (capacity - 1)];
            const auto seq = slot.sequence.load (std::memory_order_acquire);
            const auto diff = static_cast<std::ptrdiff_t> (seq) - static_cast<std::ptrdiff_t> (pos + 1);

            if (diff == 0)
            {
                if (readPos.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                {
                    out = slot.item;
                    slot.sequence.store (pos + capacity, std::memory_order_release);
                    return true;
                }
            }
            else if (diff < 0)
            {
                return false;
            }
            else
            {
                pos = readPos.load (std::memory_order_relaxed);
            }
        }
    }

private:
    struct Slot
    {
        std::atomic<size_t> sequence { 0 };
        Item item {};
    };

    std::array<Slot, capacity> slots;
    alignas (64) std::atomic<size_t> writePos { 0 };
    alignas (64) std::atomic<size_t> readPos { 0 };
};

} // namespace clapwrap
