// The analysers run in every editor refresh and must not allocate once
// configured. This file replaces the global allocation functions of the
// analysis test program with counting ones.

#include "engine/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{
std::atomic<bool> counting { false };
std::atomic<long> allocations { 0 };

void* allocate (std::size_t size)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

TEST (SpectrumAnalyser, NeverAllocatesAfterConfigure)
{
    auto analyser = reverb::makeSpectrumAnalyser();
    std::vector<float> x (reverb::SpectrumAnalyser::capacity);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) std::sin (0.01 * (double) i);

    allocations = 0;
    counting = true;
    double sum = 0.0;
    for (int refresh = 0; refresh < 60; ++refresh)
    {
        if (refresh % 5 == 4)
            analyser->idle();
        else
            analyser->pull (x.data(), (int) x.size(), refresh % 7 == 0 ? 12 : 14, 400 * refresh);
        for (double f = 20.0; f < 24000.0; f *= 1.05)
            sum += analyser->bandPower (analyser->averagePrefix, f, 48000.0)
                 + analyser->bandPower (analyser->peakPrefix, f, 48000.0);
    }
    counting = false;
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_GT (sum, 0.0);
}
