/*
 * Counts the heap allocations and pthread mutex locks made by one thread while a guard is alive on
 * it. Without a sanitizer, the global operator new and delete are replaced by malloc-based
 * versions that bump a thread-local counter. Under AddressSanitizer or ThreadSanitizer, a
 * sanitizer malloc hook does the counting instead. pthread_mutex_lock is overridden in every
 * build: it counts, then forwards to the real function. The guard snapshots both counters when it
 * is built and switches counting on, and its accessors report the growth since then.
 */
#include "support/AudioThreadGuard.h"

#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

// Under AddressSanitizer or ThreadSanitizer the sanitizer owns the allocator (and ThreadSanitizer
// the mutexes): allocations are counted through its hook instead of by replacing operator new,
// and a lock is passed on to its interceptor, so that it still sees every lock.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define GUARD_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define GUARD_SANITIZED_ALLOCATOR 1
 #endif
#endif
#if defined(__SANITIZE_THREAD__)
 #define GUARD_THREAD_SANITIZER 1
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define GUARD_THREAD_SANITIZER 1
 #endif
#endif

#if GUARD_SANITIZED_ALLOCATOR
 #include <sanitizer/allocator_interface.h>
#endif
#if GUARD_THREAD_SANITIZER
extern "C" int __interceptor_pthread_mutex_lock (pthread_mutex_t*);
#endif

namespace
{
// Being thread_local, only the thread that holds a guard counts; other threads' allocations and
// locks are ignored.
thread_local bool watching = false;
thread_local long allocationCount = 0;
thread_local long lockCount = 0;

#if GUARD_SANITIZED_ALLOCATOR
// The hook sees every allocation the sanitizer's allocator makes, including plain malloc, not just
// operator new.
void countAllocation (const volatile void*, std::size_t)
{
    if (watching)
        ++allocationCount;
}

void ignoreFree (const volatile void*) {}

// Runs during static initialisation, so the hook is in place before any guard exists.
const int hookInstalled = __sanitizer_install_malloc_and_free_hooks (countAllocation, ignoreFree);
#else
void* allocate (std::size_t size)
{
    if (watching)
        ++allocationCount;
    // A zero-byte request asks malloc for one byte, so each new still yields a distinct non-null
    // pointer.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (watching)
        ++allocationCount;
    const auto a = (std::size_t) alignment;
    // aligned_alloc wants the size to be a multiple of the alignment, so it is rounded up: 40
    // bytes at alignment 32 become (40 + 31) / 32 * 32 = 64.
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

#endif

using MutexLock = int (*) (pthread_mutex_t*);
// Under ThreadSanitizer this returns its interceptor, so the sanitizer still sees each lock.
// Otherwise RTLD_NEXT finds the next definition after this one, cached in a function static.
MutexLock realMutexLock()
{
   #if GUARD_THREAD_SANITIZER
    return __interceptor_pthread_mutex_lock;
   #else
    static const auto fn = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    return fn;
   #endif
}
// Resolving during static initialisation keeps the dlsym lookup, and the static's first-use
// set-up, out of the first lock a watched thread takes.
const MutexLock resolvedEarly = realMutexLock();
} // namespace

#if ! GUARD_SANITIZED_ALLOCATOR
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms turn allocate's bad_alloc into a null return.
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
// Every delete goes to free, which accepts both malloc and aligned_alloc blocks; frees are not
// counted.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
#endif

// Defining this symbol replaces pthread_mutex_lock for the whole process.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (watching)
        ++lockCount;
    return realMutexLock() (mutex);
}

namespace testsupport
{
// A counter at 5 when the guard is built that reaches 7 makes allocations() return 2.
AudioThreadGuard::AudioThreadGuard() : allocationsAtStart (allocationCount), locksAtStart (lockCount)
{
    (void) resolvedEarly;
   #if GUARD_SANITIZED_ALLOCATOR
    (void) hookInstalled;
   #endif
    watching = true;
}

AudioThreadGuard::~AudioThreadGuard() { watching = false; }

long AudioThreadGuard::allocations() const { return allocationCount - allocationsAtStart; }
long AudioThreadGuard::locks() const { return lockCount - locksAtStart; }
} // namespace testsupport
