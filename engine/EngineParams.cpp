#include "engine/EngineParams.h"

#include <cstdint>
#include <cstring>

namespace quorvane::space::engines
{
namespace
{
    // Tested by the exponent bits so that the check survives any float flags.
    bool isFiniteBits (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return (bits & 0x7f800000u) != 0x7f800000u;
    }
}

float& EngineParams::operator[] (int slot) noexcept
{
    return reinterpret_cast<float*> (this)[slot];
}

float EngineParams::operator[] (int slot) const noexcept
{
    return reinterpret_cast<const float*> (this)[slot];
}

EngineParams EngineParams::sanitised (const EngineParams& in) noexcept
{
    static const EngineParams defaults;
    EngineParams out = in;
    for (int slot = 0; slot < numFields; ++slot)
        if (! isFiniteBits (out[slot]))
            out[slot] = defaults[slot];
    return out;
}

} // namespace quorvane::space::engines
