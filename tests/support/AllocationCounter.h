#pragma once

// Counts the heap calls of a test program. A program that uses it is declared
// with `tarnwick_add_test (... COUNTS_ALLOCATIONS)`, which adds
// AllocationCounter.cpp: that file replaces the global operator new and
// delete and the C allocation functions (malloc, calloc, realloc, free), and
// a program may replace them only once.

namespace test_support
{
// Counts every allocation and every release from construction to
// destruction. One counts at a time: they share the program's counters.
class AllocationCount
{
public:
    enum class Threads
    {
        calling, // heap calls of the constructing thread only
        all      // heap calls of every thread of the process
    };

    explicit AllocationCount (Threads threads = Threads::calling);
    ~AllocationCount();

    AllocationCount (const AllocationCount&) = delete;
    AllocationCount& operator= (const AllocationCount&) = delete;

    // operator new in every form, malloc, calloc and realloc.
    long allocations() const;
    // operator delete and free of a block.
    long releases() const;

private:
    Threads threads;
};
} // namespace test_support
