#pragma once

// Counts the heap allocations of a test program. A program that uses it is
// declared with `tarnwick_add_test (... COUNTS_ALLOCATIONS)`, which adds
// AllocationCounter.cpp: that file replaces the global operator new and
// delete, and a program may replace them only once.

namespace test_support
{
// Counts every allocation from construction to destruction. One counts at a
// time: they share the program's one counter.
class AllocationCount
{
public:
    enum class Threads
    {
        calling, // allocations of the constructing thread only
        all      // allocations of every thread of the process
    };

    explicit AllocationCount (Threads threads = Threads::calling);
    ~AllocationCount();

    AllocationCount (const AllocationCount&) = delete;
    AllocationCount& operator= (const AllocationCount&) = delete;

    long allocations() const;

private:
    Threads threads;
};
} // namespace test_support
