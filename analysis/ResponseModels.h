#pragma once

#include "engine/EngineParams.h"

namespace quorvane::space::engines
{
/** The gain of one full pass through a tank's figure-eight loop, modelled
    analytically so that the graph and the decay models need no render. */
struct LoopModel
{
    double sampleRate = 48000.0;
    double loopGain = 0.5;   // per-stage decay gain, 0 to 0.97
    double damping = 0.0005; // pole of the loop's one-pole damping low-pass
    double shelfDb = 0.0;    // low shelf standing for the bass multiplier, -24 to +24
    bool shelfOn = false;

    /** dB gained (negative: lost) in one pass at frequency: two damping
        filters, four decay gains and two shelves. */
    double loopDb (double frequency) const noexcept;
};

/** Level in dB that the settings' low cut, their voicing's tone and their
    low-pass apply at `frequency`; never below -300 dB. */
double filterResponseDb (const EngineParams& params, double sampleRate, double frequency) noexcept;

/** The loop model of the settings' tank at the sample rate. */
LoopModel loopModel (const EngineParams& params, double sampleRate) noexcept;

/** Squared magnitude of a bilinear second-order high- or low-pass section. */
double secondOrderPower (bool highPass, double cutoff, double q, double frequency, double sampleRate) noexcept;

} // namespace quorvane::space::engines
