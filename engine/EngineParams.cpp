#include "engine/EngineParams.h"

#include "engine/Clamp.h"
#include "engine/DecayModel.h"

#include <algorithm>
#include <cmath>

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

// Every field's default, for the sanitiser.
constexpr EngineParams fieldDefaults {};
} // namespace

float& EngineParams::operator[] (int slot) noexcept { return reinterpret_cast<float*> (this)[slot]; }

float EngineParams::operator[] (int slot) const noexcept { return reinterpret_cast<const float*> (this)[slot]; }

EngineParams EngineParams::sanitised (const EngineParams& in) noexcept
{
    EngineParams out = in;
    for (int slot = 0; slot < numFields; ++slot)
        if (! isFiniteBits (out[slot]))
            out[slot] = fieldDefaults[slot];
    return out;
}

// Choices are limited in floating point before they are truncated, so that
// any finite or infinite value maps to a valid index.
int EngineParams::tankIndex() const noexcept { return static_cast<int> (clampToRange (mode, 0.0f, 3.0f)); }

int EngineParams::slopeDb (float choice) noexcept
{
    switch (static_cast<int> (clampToRange (choice, 0.0f, 2.0f)))
    {
        case 0: return 6;
        case 1: return 12;
        default: return 24;
    }
}

double EngineParams::effectiveDecay() const { return clampDecay (tankIndex(), decay); }

double EngineParams::decayGain (int tank) const
{
    return decayModel (tank, clampDecay (tank, decay), toneFloor (tank, dampingFrequency (tank, tone)));
}

double EngineParams::effectiveLowCut() const noexcept { return isOn (cuton) ? static_cast<double> (lowcut) : 20.0; }

double EngineParams::effectiveLowPass() const noexcept
{
    return isOn (lpfon) ? std::min (static_cast<double> (lpf), 19999.0) : 20000.0;
}

void EngineParams::deessBand (double& centreHz, double& q) const noexcept
{
    const double low = std::clamp (static_cast<double> (deesslo), 1000.0, 16000.0);
    const double high = std::clamp (std::max (static_cast<double> (deesshi), 1.15 * low), 1150.0, 20000.0);
    centreHz = std::sqrt (low * high);
    q = std::clamp (centreHz / (high - low), 0.3, 8.0);
}

} // namespace quorvane::space::engines
