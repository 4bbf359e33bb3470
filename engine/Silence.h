#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quorvane::space::engines
{
/** True when all n samples are +0, bit for bit: what a silent state or
    signal holds once everything has flushed. Looks at runs of 256, so that a
    loud signal answers early. */
inline bool allZero (const float* x, std::size_t n) noexcept
{
    constexpr std::size_t run = 256;
    for (std::size_t start = 0; start < n; start += run)
    {
        std::uint32_t bits = 0;
        const std::size_t end = start + run < n ? start + run : n;
        for (std::size_t i = start; i < end; ++i)
        {
            std::uint32_t b;
            std::memcpy (&b, x + i, sizeof b);
            bits |= b;
        }
        if (bits != 0)
            return false;
    }
    return true;
}

} // namespace quorvane::space::engines
