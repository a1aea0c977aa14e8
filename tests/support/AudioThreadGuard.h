#pragma once

// Counts heap allocations and mutex locks made by the current thread while a guard is alive, so
// tests can hold audio-thread code to allocating nothing and locking nothing.

namespace testsupport
{
class AudioThreadGuard
{
public:
    AudioThreadGuard();
    ~AudioThreadGuard();

    [[nodiscard]] long allocations() const;
    [[nodiscard]] long locks() const;

private:
    long allocationsAtStart, locksAtStart;
};
} // namespace testsupport
