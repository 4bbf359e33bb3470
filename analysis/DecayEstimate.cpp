#include "analysis/DecayEstimate.h"

#include <algorithm>
#include <cmath>

namespace quorvane::space::engines
{
namespace
{
constexpr double ln10 = 2.302585092994045684;
}

DecaySum::DecaySum (const EngineParams& params, const LoopModel& model) noexcept
{
    for (int i = 0; i < bandCount; ++i)
    {
        const double f = (i + 0.5) * 1500.0 / bandCount + 500.0;
        lossDb[i] = std::min (model.loopDb (f), -1e-6);
        const double weight = std::pow (10.0, filterResponseDb (params, model.sampleRate, f) / 10.0);
        // A band whose energy falls by 10^(L/10) per pass holds w / (-L ln10 / 10) in all.
        energy[i] = weight / (-lossDb[i] * ln10 / 10.0);
        start += energy[i];
    }
}

double DecaySum::energyAt (double passes) const noexcept
{
    double sum = 0.0;
    for (int i = 0; i < bandCount; ++i)
        sum += energy[i] * std::exp (lossDb[i] * (ln10 / 10.0) * passes); // 10^(L t / 10)
    return sum;
}

double DecaySum::timeAt (double levelDb) const noexcept
{
    const double target = start * std::pow (10.0, levelDb / 10.0);
    double hi = 1.0;
    while (energyAt (hi) > target && hi < 1e7)
        hi *= 2.0;
    double lo = 0.0;
    for (int i = 0; i < 60; ++i)
    {
        const double mid = (lo + hi) / 2.0;
        (energyAt (mid) > target ? lo : hi) = mid;
    }
    return (lo + hi) / 2.0;
}

double estimateRt60 (const EngineParams& params, const LoopModel& model) noexcept
{
    const DecaySum sum (params, model);
    // The span covers 30 dB, so doubling gives 60.
    return 2.0 * (sum.timeAt (-35.0) - sum.timeAt (-5.0));
}

} // namespace quorvane::space::engines
