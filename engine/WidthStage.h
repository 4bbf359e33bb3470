#pragma once

#include "engine/Crossover.h"

namespace quorvane::space::engines
{
/** Narrows the wet pair and makes up the loudness that narrowing loses.

    While bass mono works, the low band of the mid (whose side part bass mono
    removed) is compensated for width W x u instead of W.
*/
class WidthStage
{
public:
    void prepare (double sampleRate);

    /** Silences the mid split and jumps the width to clamp (width, 0, 1). */
    void reset (float width);

    /** One per-sample step of the width toward its target. */
    void glide (float target, float coefficient) noexcept;

    /** One sample of the pair. totalGain is the sum of the tank gains,
        ambienceShare 0.27 x the ambience tank's gain; u, bypass and corner
        come from bass mono (u = bypass = 1 while it is settled off). */
    void process (float& left, float& right, float totalGain, float ambienceShare, float u, float bypass,
                  float corner) noexcept;

    /** Flushes the mid split while it is in use. */
    void flush() noexcept;

    float width() const noexcept { return w; }
    /** True when the mid split holds only zeros: a silent pair then stays silent. */
    bool isQuiet() const noexcept { return midSplit.isSilent(); }

    /** Loudness make-up for a width x with correlation share h. */
    static float compensation (float x, float h) noexcept;

private:
    void updateCompensation (float u, float h) noexcept;

    float w = 1.0f;
    Crossover midSplit;
    float splitCorner = -1.0f;
    bool splitActive = false;

    float keyW = -1.0f, keyU = -1.0f, keyH = -1.0f;
    float compW = 1.0f, compWu = 1.0f;
};

} // namespace quorvane::space::engines
