#include "engine/DecayProbe.h"

namespace reverb
{
// Rendering needs the reverb core, which is not in this build yet: no
// render succeeds, so the probe never becomes ready.
bool DecayProbe::renderImpulse (const EngineParams&, double, DecayCurve& out)
{
    out = DecayCurve {};
    return false;
}

} // namespace reverb
