// The allocation tests prove nothing unless the counter sees what they count.

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <thread>

using test_support::AllocationCount;

namespace
{
struct alignas (64) Wide
{
    float lanes[16];
};

// Stores through volatile pointers, so that the compiler keeps each new.
template <typename T>
void keep (T* p, bool array)
{
    static T* volatile sink = nullptr;
    sink = p;
    if (array)
        delete[] sink;
    else
        delete sink;
}

void allocateOnAnotherThread()
{
    std::thread worker ([] { keep (new int (1), false); });
    worker.join();
}
} // namespace

TEST (AllocationCounter, CountsEveryKindOfNew)
{
    AllocationCount count;
    keep (new int (1), false);
    keep (new int[8], true);
    keep (new (std::nothrow) int (2), false);
    keep (new Wide, false);
    keep (new Wide[2], true);
    EXPECT_EQ (count.allocations(), 5);
}

TEST (AllocationCounter, CountsFromZeroAndStopsAtTheEndOfItsScope)
{
    {
        AllocationCount count;
        keep (new int (1), false);
        EXPECT_EQ (count.allocations(), 1);
    }
    keep (new int (1), false);
    AllocationCount count;
    EXPECT_EQ (count.allocations(), 0);
}

TEST (AllocationCounter, SeesOtherThreadsOnlyWhenAskedTo)
{
    // The first thread's start sets up what later starts reuse.
    allocateOnAnotherThread();

    long callingOnly = -1, everyThread = -1;
    {
        AllocationCount count (AllocationCount::Threads::calling);
        allocateOnAnotherThread();
        callingOnly = count.allocations();
    }
    {
        AllocationCount count (AllocationCount::Threads::all);
        allocateOnAnotherThread();
        everyThread = count.allocations();
    }
    // Starting a thread allocates on the calling thread too: compare with
    // what the worker adds.
    EXPECT_GT (everyThread, callingOnly);
}

TEST (AllocationCounter, CountsTheCFunctionsAndEveryRelease)
{
    // Called through volatile pointers, so that the compiler keeps each call.
    static void* (*volatile allocateBytes) (std::size_t) = std::malloc;
    static void* (*volatile allocateZeroed) (std::size_t, std::size_t) = std::calloc;
    static void* (*volatile resize) (void*, std::size_t) = std::realloc;
    static void (*volatile release) (void*) = std::free;

    AllocationCount count;
    void* a = allocateBytes (16);
    void* b = allocateZeroed (4, 4);
    a = resize (a, 4096);
    release (a);
    release (b);
    release (nullptr);
    keep (new int (1), false);
    EXPECT_EQ (count.allocations(), 4);
    EXPECT_EQ (count.releases(), 3) << "freeing nothing is no release";
}
