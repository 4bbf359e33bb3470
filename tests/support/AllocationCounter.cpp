#include "support/AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// Every operator new of the process passes here, a loaded module's too (it
// takes the program's replacement).
namespace
{
thread_local bool countingHere = false;
std::atomic<bool> countingEverywhere { false };
std::atomic<long> counted { 0 };

void* allocate (std::size_t size, std::size_t alignment = 0)
{
    if (countingHere || countingEverywhere.load (std::memory_order_relaxed))
        counted.fetch_add (1, std::memory_order_relaxed);
    void* p = nullptr;
    if (alignment > alignof (std::max_align_t))
        p = std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);
    else
        p = std::malloc (size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void setCounting (test_support::AllocationCount::Threads threads, bool on)
{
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
    counted = 0;
    setCounting (threads, true);
}

AllocationCount::~AllocationCount() { setCounting (threads, false); }

long AllocationCount::allocations() const { return counted.load(); }
} // namespace test_support

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocate (size, (std::size_t)a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocate (size, (std::size_t)a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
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
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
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
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
