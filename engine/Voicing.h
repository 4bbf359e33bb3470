#pragma once

#include <array>
#include <cstdint>

namespace quorvane::space::engines
{
/** The core's tanks, one per mode. */
enum TankId : int
{
    plateTank = 0,
    hallTank = 1,
    ambienceTank = 2,
    roomTank = 3
};
constexpr int numTanks = 4;

/** One output tap of a tap table. */
struct TapRow
{
    int line;     // 0 left delay 1, 1 right delay 1, 2 left decay diffuser 2,
                  // 3 right decay diffuser 2, 4 left delay 2, 5 right delay 2
    int position; // samples at the reference rate of 29761 Hz
    double gainDb;
    double sign;         // +1 or -1
    double modulationMs; // 0: the tap is read exactly
};

/** The constants that scale, enable and shape one tank. */
struct Voicing
{
    static constexpr int maxTaps = 13;

    bool onset = false;  // onset chain instead of the four input diffusers
    bool motion = false; // inner delays and output taps modulated
    double size = 1.0;
    double modulationScale = 1.0;
    double toneScale = 1.0;
    double bandwidthScale = 1.0;
    double toneFloorHz = 0.0;
    double diffusionScale = 1.0;
    double decayDiffusionScale = 1.0;
    double decayDiffusion2 = -1.0; // negative: automatic
    double lfoRate = 1.0;
    double crossFeed = 0.0;

    int earlyCount = 0;
    double earlySpanMs = 0.0;
    double earlyPlateauMs = 0.0;
    double earlyFadeMs = 0.0;
    double earlyGain = 0.0;
    double earlyModulationMs = 0.0;
    double earlyLfoSeconds = 0.0;
    int earlyLfoGroup = 1;

    int tapCount = 0;
    std::array<TapRow, maxTaps> tapsLeft {};
    std::array<TapRow, maxTaps> tapsRight {};

    std::uint32_t seed = 0x51ED270Bu;

    /** Shaped voicings low-pass their input and map tones through the
        logarithmic curve of `mapTone`.
    */
    bool shaped() const noexcept;

    /** The damping corner the tank uses for a tone setting. */
    double mapTone (double hz) const noexcept;
};

/** Pivot and ratio of the shaped tone map (ratio = pivot / 1500). */
constexpr double toneMapPivot = 8889.998046875;
constexpr double toneMapRatio = 5.926665364583333;

/** Voicing of tank 0..3 (other values are limited to that range). */
Voicing voicingFor (int tank);

} // namespace quorvane::space::engines
