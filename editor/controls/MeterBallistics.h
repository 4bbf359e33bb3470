#pragma once

// How a level meter follows the measured levels: it rises at once and falls
// at a fixed rate, and its hold line waits before it falls.

namespace reverb::ui
{
struct MeterState
{
    float rms = -60.0f;    // dB, as shown
    float peak = -60.0f;   // dB, as shown
    float hold = -60.0f;   // dB
    float holdTime = 0.0f; // seconds left before the hold falls
};

constexpr float meterFloorDb = -60.0f;

// One step of dt seconds towards a new frame's levels. Levels below the
// floor, and levels that are not numbers, count as the floor.
void advanceMeter (MeterState& meter, float rmsDb, float peakDb, double dt);

} // namespace reverb::ui
