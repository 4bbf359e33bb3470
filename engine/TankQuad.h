#pragma once

#include "engine/Flush.h"
#include "engine/TankTopology.h"

#include <array>

namespace quorvane::space::engines
{
class Tank;

/** The core's four tanks side by side on vector registers (AVX2).

    The steps every voicing shares run with one tank per lane (four doubles
    in 256 bits, four floats in 128): the input stage sample by sample, and in
    the loop the damping and the low shelves, the one recursion there, with
    each tank's two halves in eight lanes. Everything else runs a segment of
    up to one flush interval at a time, stage by stage: every loop read reaches
    further back than a segment, so a stage's reads can all come before its
    writes. The stages only some voicings have (onset chain, input diffusers,
    early reflections, tap tables) run one tank at a time the same way.

    Each tank does exactly the operations of `Tank::process`, in the same
    order and precision, so the output is the scalar code's bit for bit.
    The path works on the tanks' own states (`Tank::state`): either path may
    follow the other at any block, and a segment it cannot run (a line too
    short for its shortcuts) runs the scalar code.
*/
class TankQuad
{
public:
    static constexpr int lanes = 4;

    /** True when this processor has AVX2. */
    static bool available() noexcept;

    /** n samples of the four tanks, which must be built at one rate; the same
        input feeds every tank. Needs `available`. Does not allocate. */
    void process (std::array<Tank, lanes>& tanks, const float* inL, const float* inR, float* const* outL,
                  float* const* outR, int n) noexcept;

private:
    struct Kernel; // the vector code, beside the instructions it needs

    // Scratch of one segment (at most one flush interval), written before it
    // is read. The modulator rows hold the 22 motion modulators of a tank and
    // its output taps' delays.
    static constexpr int run = flushInterval + 8; // room for a last group, rows 32-byte aligned
    static constexpr int modulators = 24;
    alignas (32) float diffused[lanes][run] = {};
    alignas (32) float early[lanes][2][run] = {};
    alignas (32) float quad[4 * run] = {};
    alignas (32) float reads[lanes][2][topology::loopReadsPerHalf][run] = {};
    alignas (32) float damped[lanes][2][run] = {};
    alignas (32) float taps[topology::plateTapCount][run] = {};
    alignas (32) double modulation[lanes][modulators][run] = {};
    // Per sample of the segment, while a tank's coefficients ramp: decay
    // gain, damping, decay diffusion 2, input diffusions 1 and 2, onset
    // diffusion.
    static constexpr int rampedCoefficients = 6;
    alignas (32) float ramps[lanes][rampedCoefficients][run] = {};
};

} // namespace quorvane::space::engines
