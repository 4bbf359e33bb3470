// Compiled with -mavx2 (and without -mfma): called only when
// TankQuad::available() says this processor has AVX2.
#include "engine/TankQuad.h"

#include "engine/Tank.h"

namespace quorvane::space::engines
{
void TankQuad::process (std::array<Tank, lanes>& tanks, const float* inL, const float* inR, float* const* outL,
                        float* const* outR, int n) noexcept
{
    for (int t = 0; t < lanes; ++t)
        for (int offset = 0; offset < n; offset += Tank::tapBlock)
            tanks[(size_t)t].processBlock (inL + offset, inR + offset, outL[t] + offset, outR[t] + offset,
                                           std::min (Tank::tapBlock, n - offset));
}

} // namespace quorvane::space::engines
