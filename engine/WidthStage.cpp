/*
 * Scales the side signal by a gliding width and lifts mid and side to make up the lost level. The
 * gains depend on the width, u and the ambience share, and are cached until one of these changes.
 * With bypass at 1 the mid takes a single gain; below 1 it runs through a crossover so that its
 * low band can take its own.
 */
#include "engine/WidthStage.h"

#include <algorithm>
#include <cmath>

namespace quorvane::space::engines
{
void WidthStage::prepare (double sampleRate) { midSplit.init (sampleRate, 1); }

void WidthStage::reset (float width)
{
    midSplit.clear();
    // No real corner is negative, so the next split designs its filter afresh; the negative keys
    // likewise force new gains.
    splitCorner = -1.0f;
    splitActive = false;
    keyW = keyU = keyH = -1.0f;
    compW = compWu = 1.0f;
    w = std::clamp (width, 0.0f, 1.0f);
}

void WidthStage::glide (float target, float coefficient) noexcept
{
    const float next = w + (target - w) * coefficient;
    // Landing exactly on the target matters: process skips its work only when w equals 1 exactly,
    // and float rounding could otherwise stall the glide just short.
    w = (next == w || std::abs (target - next) < 1e-4f) ? target : next;
}

float WidthStage::compensation (float x, float h) noexcept
{
    if (x >= 1.0f)
        return 1.0f;
    const double xd = x, hd = h;
    // With h = 0, width 0 gives sqrt (2), about 1.414; with h = 1 the result is 1 at any width.
    return (float)std::sqrt (2.0 / (xd * xd * (1.0 - hd) + (1.0 + hd)));
}

void WidthStage::updateCompensation (float u, float h) noexcept
{
    if (w == keyW && u == keyU && h == keyH)
        return;
    keyW = w;
    keyU = u;
    keyH = h;
    compW = compensation (w, h);
    compWu = compensation (w * u, h);
}

void WidthStage::process (float& left, float& right, float totalGain, float ambienceShare, float u, float bypass,
                          float corner) noexcept
{
    if (! (w == 1.0f && bypass == 1.0f))
    {
        const float h = totalGain > 0.0f ? ambienceShare / totalGain : 0.0f;
        updateCompensation (u, h);

        const float mid = (left + right) * 0.5f;
        const float side = (left - right) * 0.5f * w * compW;

        float shapedMid;
        if (bypass != 1.0f)
        {
            if (corner != splitCorner)
            {
                splitCorner = corner;
                midSplit.design (corner);
            }
            const float lowM = midSplit.low (0, mid);
            const float highM = midSplit.high (0, mid);
            splitActive = true;
            // As bypass rises to 1 this fades into the unsplit mid, matching the other branch.
            shapedMid = (lowM * compWu + highM * compW) * (1.0f - bypass) + compW * bypass * mid;
        }
        else
        {
            shapedMid = compW * mid;
        }

        left = shapedMid + side;
        right = shapedMid - side;
    }

    // Clearing once on arrival keeps old filter state out of the next split.
    if (bypass == 1.0f && splitActive)
    {
        midSplit.clear();
        splitActive = false;
    }
}

void WidthStage::flush() noexcept
{
    if (splitActive)
        midSplit.flush();
}

} // namespace quorvane::space::engines
