/*
 * Supplies the constants that turn one shared reverb core into four different tanks, and converts
 * a tone setting into a damping corner. voicingFor limits the tank number and calls a builder,
 * which starts from the defaults in Voicing and overrides what its tank needs. Hall and room also
 * copy in a pair of output tap tables; plate and ambience leave tapCount at 0. mapTone then works
 * from the scales and floor stored in the chosen voicing.
 */
#include "engine/Voicing.h"

#include "engine/Clamp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace quorvane::space::engines
{
namespace
{
// Rows: {line, position at 29761 Hz, gain dB, sign, modulation ms}.
// Lines: 0 left delay 1, 1 right delay 1, 2 left decay diffuser 2,
// 3 right decay diffuser 2, 4 left delay 2, 5 right delay 2.
// clang-format off
constexpr TapRow hallLeft[] = {
    { 1, 266, -5.0, +1.0, 0.0 },
    { 0, 800, -3.0, -1.0, 0.0 },
    { 1, 1300, -1.0, +1.0, 0.0 },
    { 0, 1990, -4.0, -1.0, 6.0 },
    { 1, 2974, -1.0, +1.0, 6.0 },
    { 0, 3700, 0.0, -1.0, 0.0 },
    { 3, 1913, 4.0, -1.0, 0.0 },
    { 5, 1996, 4.0, +1.0, 6.0 },
    { 2, 187, 3.0, -1.0, 0.0 },
    { 4, 1066, 4.0, -1.0, 0.0 },
};
constexpr TapRow hallRight[] = {
    { 0, 353, -5.0, +1.0, 0.0 },
    { 1, 700, -3.0, -1.0, 0.0 },
    { 0, 1450, -1.0, +1.0, 0.0 },
    { 1, 2111, -4.0, -1.0, 6.0 },
    { 0, 3100, -1.0, +1.0, 6.0 },
    { 1, 3400, 0.0, -1.0, 0.0 },
    { 2, 1228, 4.0, -1.0, 0.0 },
    { 4, 2673, 4.0, +1.0, 6.0 },
    { 3, 335, 3.0, -1.0, 0.0 },
    { 5, 121, 4.0, -1.0, 0.0 },
};
constexpr TapRow roomLeft[] = {
    { 1, 150, -2.0, +1.0, 0.0 },
    { 0, 420, -1.0, -1.0, 0.0 },
    { 1, 600, 0.0, +1.0, 0.0 },
    { 1, 266, -4.0, +1.0, 0.0 },
    { 0, 800, -1.0, -1.0, 0.0 },
    { 1, 1300, -1.0, +1.0, 0.0 },
    { 0, 1990, 0.0, -1.0, 0.0 },
    { 1, 2974, 0.0, +1.0, 0.0 },
    { 0, 3700, 0.0, -1.0, 0.0 },
    { 3, 1913, 7.0, -1.0, 0.0 },
    { 5, 1996, 7.0, +1.0, 0.0 },
    { 2, 187, 3.0, -1.0, 0.0 },
    { 4, 1066, 6.0, -1.0, 0.0 },
};
constexpr TapRow roomRight[] = {
    { 0, 190, -2.0, +1.0, 0.0 },
    { 1, 480, -1.0, -1.0, 0.0 },
    { 0, 650, 0.0, +1.0, 0.0 },
    { 0, 353, -4.0, +1.0, 0.0 },
    { 1, 700, -1.0, -1.0, 0.0 },
    { 0, 1450, -1.0, +1.0, 0.0 },
    { 1, 2111, 0.0, -1.0, 0.0 },
    { 0, 3100, 0.0, +1.0, 0.0 },
    { 1, 3400, 0.0, -1.0, 0.0 },
    { 2, 1228, 7.0, -1.0, 0.0 },
    { 4, 2673, 7.0, +1.0, 0.0 },
    { 3, 335, 3.0, -1.0, 0.0 },
    { 5, 121, 3.0, -1.0, 0.0 },
};
// clang-format on

template <std::size_t N>
void setTaps (Voicing& v, const TapRow (&left)[N], const TapRow (&right)[N])
{
    // N is deduced from both tables, so left and right must have equally many rows. Nothing checks
    // N against maxTaps: room's 13 rows fill the arrays exactly, and a longer table would write
    // past their end.
    v.tapCount = static_cast<int> (N);
    std::copy (left, left + N, v.tapsLeft.begin());
    std::copy (right, right + N, v.tapsRight.begin());
}

Voicing plate()
{
    Voicing v;
    v.onset = true;
    v.motion = true;
    return v;
}

Voicing hall()
{
    Voicing v;
    v.size = 1.1;
    v.modulationScale = 0.0;
    v.toneScale = 0.27;
    v.bandwidthScale = 0.18;
    v.toneFloorHz = 2000.0;
    v.diffusionScale = 0.5;
    v.decayDiffusionScale = 0.6;
    // Not negative, so it replaces the automatic value that the default of -1 selects.
    v.decayDiffusion2 = 0.3;
    setTaps (v, hallLeft, hallRight);
    return v;
}

Voicing ambience()
{
    Voicing v;
    v.motion = true;
    v.size = 0.5;
    v.modulationScale = 0.5;
    v.toneScale = 0.55;
    v.bandwidthScale = 0.6;
    v.toneFloorHz = 2000.0;
    v.diffusionScale = 0.5;
    v.lfoRate = 2.0;
    v.crossFeed = 0.09;
    v.earlyCount = 12;
    v.earlySpanMs = 60.0;
    v.earlyPlateauMs = 15.0;
    v.earlyFadeMs = 18.0;
    v.earlyGain = 1.9;
    v.earlyModulationMs = 3.0;
    v.earlyLfoSeconds = 2.0;
    v.earlyLfoGroup = 4;
    return v;
}

Voicing room()
{
    Voicing v;
    v.size = 0.9;
    v.modulationScale = 0.0;
    // This alone makes the room shaped, since toneScale stays 1: mapTone bends tones below the
    // pivot but passes 10000 Hz unchanged.
    v.bandwidthScale = 0.19;
    v.toneFloorHz = 2000.0;
    v.decayDiffusionScale = 0.5;
    v.decayDiffusion2 = 0.25;
    setTaps (v, roomLeft, roomRight);
    return v;
}
} // namespace

Voicing voicingFor (int tank)
{
    // Out-of-range numbers land on the nearest tank: -3 becomes 0 and gives plate, 9 becomes 3 and
    // gives room.
    switch (std::clamp (tank, 0, numTanks - 1))
    {
        case hallTank: return hall();
        case ambienceTank: return ambience();
        case roomTank: return room();
        default: return plate();
    }
}

// Exact comparison works here because an untouched scale still holds the literal default 1.0.
bool Voicing::shaped() const noexcept { return toneScale != 1.0 || bandwidthScale != 1.0; }

double Voicing::mapTone (double hz) const noexcept
{
    const double x = std::min (hz, 20000.0);
    if (! shaped())
        return std::max (toneFloorHz, x);
    // For hall, 10000 Hz gives 0.27 x 10000 = 2700 Hz, above its 2000 Hz floor.
    if (x >= toneMapPivot)
        return std::max (toneFloorHz, toneScale * x);
    // Logarithmic from 1000 Hz (at 1500 Hz and below) up to toneScale * pivot.
    const double a = toneScale * toneMapPivot;
    // The exponent runs from 1 at 1500 Hz, where a cancels and leaves 1000, to 0 at the pivot,
    // where a remains (about 2400 Hz for hall). Both branches therefore meet at the pivot.
    // toneFloorHz does not apply on this branch.
    return a * std::pow (1000.0 / a, std::log (toneMapPivot / std::max (1500.0, x)) / std::log (toneMapRatio));
}

} // namespace quorvane::space::engines
