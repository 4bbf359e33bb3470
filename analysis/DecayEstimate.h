#pragma once

#include "analysis/ResponseModels.h"
#include "engine/EngineParams.h"

namespace quorvane::space::engines
{
/** The summed energy decay of 48 bands covering 500 Hz to 2 kHz (the decay
    probe's measurement band), each falling at its own loop loss. Time is
    counted in passes through the loop. */
struct DecaySum
{
    static constexpr int bandCount = 48;

    DecaySum (const EngineParams& params, const LoopModel& model) noexcept;

    /** Energy left after t passes. */
    double energyAt (double passes) const noexcept;

    /** Passes after which the energy has fallen levelDb (negative) below
        its start; at most 2^24. */
    double timeAt (double levelDb) const noexcept;

    double energy[bandCount] = {}; // each band's total energy
    double lossDb[bandCount] = {}; // each band's dB per pass, negative
    double start = 0.0;            // energyAt (0)
};

/** Decay time in loop passes: twice the time from -5 dB to -35 dB of the
    summed decay. Use only as a ratio of two estimates. */
double estimateRt60 (const EngineParams& params, const LoopModel& model) noexcept;

} // namespace quorvane::space::engines
