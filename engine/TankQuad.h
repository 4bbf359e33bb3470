#pragma once

#include <array>

namespace quorvane::space::engines
{
class Tank;

/** The core's four tanks side by side: every step that all four voicings
    share runs with one tank per lane of a vector register (four doubles in
    256 bits, four floats in 128), with the delay reads gathered per lane.
    The stages only some voicings have run one tank at a time, a chunk at a
    time. Each tank does exactly the operations of `Tank::process` in the
    same order, so the output is the scalar code's bit for bit.

    Works on the tanks' own state: either path may follow the other at any
    block. Needs AVX2; `available` tells whether this processor has it.
*/
struct TankQuad
{
    static constexpr int lanes = 4;

    /** True when this processor can run the vector path. */
    static bool available() noexcept;

    /** n samples of the four tanks, which must be built at one rate; the
        same input feeds every tank.
    */
    static void process (std::array<Tank, lanes>& tanks, const float* inL, const float* inR, float* const* outL,
                         float* const* outR, int n) noexcept;

private:
    struct Kernel; // the vector code, beside the instructions it needs
};

} // namespace quorvane::space::engines
