#include "support/AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <new>

// Every heap call of the process passes here, a loaded module's too (it binds
// to the program's definitions), and the framework's, whose heap blocks use
// the C functions. The blocks themselves come from the C library's allocator,
// or in a build with AddressSanitizer or ThreadSanitizer from the sanitizer's,
// which must see every block (the runtime's own entry points of the C
// functions). This file itself is never instrumented (see tests/CMakeLists.txt).
#if TARNWICK_SANITIZER_HEAP
#define TARNWICK_HEAP(name) __interceptor_##name
#else
// Calling plain malloc from the replacement would call itself without end; these names reach the C
// library's allocator beneath it.
#define TARNWICK_HEAP(name) __libc_##name
#endif

extern "C"
{
void* TARNWICK_HEAP (malloc) (std::size_t size);
void* TARNWICK_HEAP (calloc) (std::size_t count, std::size_t size);
void* TARNWICK_HEAP (realloc) (void* block, std::size_t size);
void* TARNWICK_HEAP (memalign) (std::size_t alignment, std::size_t size);
void TARNWICK_HEAP (free) (void* block);
}

namespace
{
// This flag and the atomics below have constant initial values, so heap calls made before main,
// during static initialisation, can already read them.
thread_local bool countingHere = false;
std::atomic<bool> countingEverywhere { false };
std::atomic<long> allocated { 0 };
std::atomic<long> released { 0 };

bool counting() noexcept { return countingHere || countingEverywhere.load (std::memory_order_relaxed); }

void noteAllocation() noexcept
{
    if (counting())
        allocated.fetch_add (1, std::memory_order_relaxed);
}

// Takes blocks from every allocation path, including aligned ones, since memory from memalign may
// go to free as well.
void release (void* block) noexcept
{
    if (block != nullptr && counting())
        released.fetch_add (1, std::memory_order_relaxed);
    TARNWICK_HEAP (free) (block);
}

// A request for 0 bytes becomes 1, because operator new must return a non-null pointer even then.
// Only alignments beyond max_align_t need memalign, as malloc already meets the smaller ones. The
// call is noted before the attempt, so a failed one counts too.
void* allocate (std::size_t size, std::size_t alignment = 0)
{
    noteAllocation();
    void* p = alignment > alignof (std::max_align_t) ? TARNWICK_HEAP (memalign) (alignment, size == 0 ? 1 : size)
                                                     : TARNWICK_HEAP (malloc) (size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void* allocateOrNull (std::size_t size) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void setCounting (test_support::AllocationCount::Threads threads, bool on)
{
    // The calling mode sets a flag of the current thread, so such a count must be destroyed on the
    // thread that constructed it, or counting would stay on there.
    if (threads == test_support::AllocationCount::Threads::all)
        countingEverywhere = on;
    else
        countingHere = on;
}
} // namespace

namespace test_support
{
AllocationCount::AllocationCount (Threads t) : threads (t)
{
    // Both counters are cleared before counting starts; the other order could wipe out calls
    // already noted.
    allocated = 0;
    released = 0;
    setCounting (threads, true);
}

AllocationCount::~AllocationCount() { setCounting (threads, false); }

long AllocationCount::allocations() const { return allocated.load(); }

long AllocationCount::releases() const { return released.load(); }
} // namespace test_support

extern "C"
{
// Unlike allocate(), passes the size on unchanged and returns null on failure, as C callers
// expect.
void* malloc (std::size_t size) noexcept
{
    noteAllocation();
    return TARNWICK_HEAP (malloc) (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation();
    return TARNWICK_HEAP (calloc) (count, size);
}

// Counts as one allocation and no release, even when the block moves: malloc, realloc and free of
// one block give 2 allocations and 1 release. The difference of the counts is therefore not the
// number of live blocks.
void* realloc (void* block, std::size_t size) noexcept
{
    noteAllocation();
    return TARNWICK_HEAP (realloc) (block, size);
}

void free (void* block) noexcept { release (block); }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocate (size, (std::size_t)a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocate (size, (std::size_t)a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

#if TARNWICK_SANITIZER_HEAP
// The leak check counts the blocks that the dynamic loader allocates as in
// use, telling them by the caller of malloc, which is this file here. Loading
// and unloading a module makes such blocks; they are named instead.
extern "C" const char* __lsan_default_suppressions() { return "leak:_dl_map_object_deps\n"; }
#endif
