#pragma once

#include "engine/Svf.h"

#include <initializer_list>

namespace quorvane::space::engines
{
/** Linkwitz-Riley split, 24 dB/oct per band: low = LPB(LPA(x)),
    high = HPB(HPA(x)); the two bands sum to an all-pass.
*/
struct Crossover
{
    // One unit in the last place below the double nearest to sqrt 2, so that
    // both cascaded sections match the split the rest of the engine expects.
    static constexpr double damping = 1.414213562373095;

    float frequency = 1000.0f;
    Svf lowPassA, lowPassB, highPassA, highPassB;

    void init (double sampleRate, int channels) noexcept
    {
        for (auto* f : { &lowPassA, &lowPassB, &highPassA, &highPassB })
        {
            f->init (sampleRate, channels);
            f->clear();
        }
        design (frequency);
    }

    void design (float newFrequency) noexcept
    {
        frequency = newFrequency;
        lowPassA.designSection (Svf::Kind::lowPass, frequency, damping);
        lowPassB.designSection (Svf::Kind::lowPass, frequency, damping);
        highPassA.designSection (Svf::Kind::highPass, frequency, damping);
        highPassB.designSection (Svf::Kind::highPass, frequency, damping);
    }

    void clear() noexcept
    {
        for (auto* f : { &lowPassA, &lowPassB, &highPassA, &highPassB })
            f->clear();
    }

    bool isSilent() const noexcept
    {
        return lowPassA.isSilent() && lowPassB.isSilent() && highPassA.isSilent() && highPassB.isSilent();
    }

    void flush() noexcept
    {
        for (auto* f : { &lowPassA, &lowPassB, &highPassA, &highPassB })
            f->flush();
    }

    float low (int channel, float x) noexcept { return lowPassB.tick (channel, lowPassA.tick (channel, x)); }
    float high (int channel, float x) noexcept { return highPassB.tick (channel, highPassA.tick (channel, x)); }
};

} // namespace quorvane::space::engines
