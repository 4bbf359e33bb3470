#pragma once

// Reproducible white noise for the analysers' tests: the same samples for the
// same seed on every machine.

#include <vector>

namespace analysis_test
{
inline std::vector<float> noise (unsigned seed, float amplitude, int length)
{
    std::vector<float> x ((size_t)length);
    for (auto& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = amplitude * (float)((double)(seed >> 8) / (1 << 24) - 0.5);
    }
    return x;
}
} // namespace analysis_test
