#include "support/AudioThreadGuard.h"

#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace
{
thread_local bool watching = false;
thread_local long allocationCount = 0;
thread_local long lockCount = 0;

void* allocate (std::size_t size)
{
    if (watching)
        ++allocationCount;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (watching)
        ++allocationCount;
    const auto a = (std::size_t) alignment;
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

using MutexLock = int (*) (pthread_mutex_t*);
MutexLock realMutexLock()
{
    static const auto fn = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    return fn;
}
const MutexLock resolvedEarly = realMutexLock();
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (watching)
        ++lockCount;
    return realMutexLock() (mutex);
}

namespace testsupport
{
AudioThreadGuard::AudioThreadGuard() : allocationsAtStart (allocationCount), locksAtStart (lockCount)
{
    (void) resolvedEarly;
    watching = true;
}

AudioThreadGuard::~AudioThreadGuard() { watching = false; }

long AudioThreadGuard::allocations() const { return allocationCount - allocationsAtStart; }
long AudioThreadGuard::locks() const { return lockCount - locksAtStart; }
} // namespace testsupport
