#pragma once

#include "engine/Voicing.h"

namespace quorvane::space::engines
{
/** Decay points of the calibration grid: 0.4 * 25^(k/10) s, k = -4..10. */
double decayPoint (int k);

/** Decay limited per tank: Plate [0.6, 10] s, the others [0.25, 10] s. */
double clampDecay (int tank, double decay);

/** The tone setting turned into the frequency the decay calibration and the
    tank work with (the tank maps it forward again through `mapTone`).
*/
double dampingFrequency (int tank, float tone);

/** The tone used for the decay calibration: never below the voicing's
    floor (Plate: the tone itself).
*/
double toneFloor (int tank, double hz);

/** Per-pass decay gain that makes a tank ring for `decay` seconds with the
    damping frequency `toneHz`.
*/
double decayModel (int tank, double decay, double toneHz);

} // namespace quorvane::space::engines
