#include "analysis/DecayProbe.h"

#include "analysis/DecayEstimate.h"
#include "analysis/ResponseModels.h"
#include "engine/DecayModel.h"
#include "engine/Voicing.h"

#include <algorithm>
#include <cmath>

namespace reverb
{
namespace eng = quorvane::space::engines;

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
}

double DecayProbe::modelDecaySeconds (const EngineParams& p, double sampleRate)
{
    const int tank = p.tankIndex();
    const double decay = p.effectiveDecay();
    const double dampF = eng::dampingFrequency (tank, p.tone);
    const double floorF = eng::toneFloor (tank, dampF);
    if (floorF == dampF)
        return decay;

    // The engine calibrates its decay gain at the tone floor; the ratio of
    // the two estimates carries the effect of the actual damping.
    const eng::LoopModel model = eng::loopModel (p, sampleRate);
    eng::LoopModel atFloor = model;
    atFloor.damping = std::exp (-twoPi * eng::voicingFor (tank).mapTone (floorF) / sampleRate);
    return decay * eng::estimateRt60 (p, model) / eng::estimateRt60 (p, atFloor);
}

DecayCurve DecayProbe::curveFor (const EngineParams& params, double sampleRate) const
{
    if (! isReady())
        return {};
    return curveFrom (slots[EngineParams::sanitised (params).tankIndex()], params, sampleRate);
}

DecayCurve DecayProbe::curveFrom (const VoicingDecay& slot, const EngineParams& params, double sampleRate)
{
    DecayCurve out;
    const EngineParams p = EngineParams::sanitised (params);
    const double decay = p.effectiveDecay();
    const double rt = modelDecaySeconds (p, sampleRate);

    // 1 s and shorter use the short factor, 4 s and longer the long one,
    // interpolated on a logarithmic scale between.
    const double k = std::clamp (std::log (decay) / std::log (4.0), 0.0, 1.0);
    const double corr = slot.shortCorrection + (slot.longCorrection - slot.shortCorrection) * k;
    const double slope = corr * (-60.0 / std::max (rt, 0.05)) * frameSeconds;
    if (! std::isfinite (slope) || ! (slope < 0.0) || ! std::isfinite (slot.fitOffsetDb))
        return out;

    // The engine limits the pre-delay to 100 ms; the curve follows it.
    const double predelayMs = std::clamp ((double)p.predelay, 0.0, 100.0);
    const std::int64_t start =
        std::max<std::int64_t> (0, slot.onsetFrame) + (std::int64_t)std::round (predelayMs * 0.001 / frameSeconds);

    // The tail falls from the fit offset to 66 dB below the peak, plus two
    // frames, and never lasts longer than a render can.
    const double maxTail = maxRenderSeconds / frameSeconds;
    const double frames = std::ceil ((slot.fitOffsetDb + 66.0) / -slope) + 2.0;
    const std::int64_t tail = (std::int64_t)std::clamp (frames, 0.0, maxTail);

    static const std::vector<float> flat { 0.0f };
    const auto& residual = slot.residual.empty() ? flat : slot.residual;
    const std::int64_t envelopeLength = (std::int64_t)slot.envelope.size();

    out.levels.assign ((std::size_t) (start + std::max<std::int64_t> (tail, 1) + envelopeLength), -200.0f);
    std::copy (slot.envelope.begin(), slot.envelope.end(), out.levels.begin() + start);
    for (std::int64_t j = 0; j < tail; ++j)
        out.levels[(std::size_t) (start + envelopeLength + j)] =
            (float)((double)(j + 1) * slope + slot.fitOffsetDb) + residual[(std::size_t)j % residual.size()];

    out.bandLevels = out.levels;
    out.frameSeconds = frameSeconds;
    out.rt60 = rt;
    out.predelayMs = p.predelay;
    out.mode = (std::int32_t)p.mode;
    out.valid = true;
    return out;
}

} // namespace reverb
