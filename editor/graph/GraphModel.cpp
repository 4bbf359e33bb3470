#include "editor/graph/GraphModel.h"

#include "analysis/DecayProbe.h"
#include "analysis/ResponseModels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace reverb::ui
{
namespace
{
using quorvane::space::engines::isOn;

constexpr float widthStep = 2.0f;
constexpr float contourStep = 3.0f;
constexpr float responseStep = 2.0f;

juce::String secondsText (double seconds)
{
    char buffer[32];
    std::snprintf (buffer, sizeof (buffer), "%.*f s", seconds < 10.0 ? 2 : 1, seconds);
    return buffer;
}
} // namespace

const std::array<const char*, 5> GraphModel::thresholdTexts { "0", "-12", "-24", "-36", "-48" };

GraphModel::GraphModel()
{
    widthLine.reserve (pointCapacity);
    response.reserve (pointCapacity);
    for (auto& contour : contours)
        contour.points.reserve (pointCapacity);
}

int GraphModel::widthModeFor (const EngineParams& params, GraphEmphasis emphasis) noexcept
{
    if (params.width < 99.95f || isOn (params.monoon) || emphasis.widthLine)
        return 2;
    return emphasis.widthChip ? 1 : 0;
}

float GraphModel::widthLineY (double hz) const noexcept
{
    const double db = std::max (-GraphLayout::responseSpanDb, widthDb (inputs.params, inputs.sampleRate, hz));
    return std::min (layout.B - 1.0f, layout.responseY (db));
}

void GraphModel::place (const GraphInputs& in, GraphEmphasis emphasis)
{
    inputs = in;
    inputs.sampleRate = viewSampleRate (in.sampleRate);
    const auto& p = inputs.params;
    layout = GraphLayout (inputs.width, inputs.height, inputs.balanceStrip, inputs.sampleRate);

    chipOn = { isOn (p.cuton), isOn (p.lpfon), isOn (p.monoon), p.width < 99.95f, isOn (p.deesson) };

    monoX = layout.xOf (p.monobass);
    monoRegion = { 0.0f, layout.T, monoX, layout.h };

    widthMode = widthModeFor (p, emphasis);
    const float dotX = ((isOn (p.monoon) ? monoX : 0.0f) + layout.W) / 2.0f;
    widthDot = { dotX, std::min (layout.B - 6.0f, widthLineY (layout.frequencyAt (dotX))) };

    placeDeesser();

    const auto responseAt = [&] (double hz) { return filterResponseDb (p, inputs.sampleRate, hz); };
    lowCutPoint = { layout.xOf (p.lowcut), layout.responseY (responseAt (p.lowcut)) };
    const double lowPass = p.effectiveLowPass();
    lowPassPoint = { layout.xOf (lowPass), layout.responseY (responseAt (lowPass)) };

    zeroDbY = layout.responseY (0.0);
    minus24DbY = layout.responseY (-24.0);

    if (layout.W != gridWidth || layout.axes.fMax != gridTop)
    {
        frequencyGridCache = frequencyGrid (layout);
        gridWidth = layout.W;
        gridTop = layout.axes.fMax;
    }
    else
    {
        for (auto& line : frequencyGridCache.dbLines)
            line.y = layout.responseY (line.db);
    }
}

void GraphModel::placeDeesser()
{
    const auto& p = inputs.params;
    deessLo = std::clamp ((double)p.deesslo, 1000.0, 16000.0);
    deessHi = std::clamp (std::max ((double)p.deesshi, 1.15 * deessLo), 1150.0, 20000.0);
    deessLoX = layout.xOf (deessLo);
    deessHiX = layout.xOf (deessHi);
    thresholdY = layout.thresholdY (p.deessthr);

    deessBand = { deessLoX, 0.0f, deessHiX - deessLoX, layout.B };
    thresholdBar = { deessLoX, thresholdY - 1.0f, deessHiX - deessLoX, 2.0f };
    deessCaption = { deessLoX + 4.0f, layout.B - 16.0f, deessHiX - deessLoX - 8.0f, 12.0f };
    for (std::size_t k = 0; k < thresholdLabels.size(); ++k)
    {
        const float levelY = layout.thresholdY (-thresholdStepDb * (double)k);
        thresholdLabels[k] = { deessLoX + 5.0f, k == 0 ? levelY : levelY - 6.0f, 28.0f, 12.0f };
    }
}

bool GraphModel::curvesFor (GraphEmphasis emphasis, float deessGainDb) const noexcept
{
    const auto& a = curveInputs;
    const auto& b = inputs;
    return hasCurves && a.width == b.width && a.height == b.height && a.balanceStrip == b.balanceStrip &&
           a.sampleRate == b.sampleRate && std::memcmp (&a.params, &b.params, sizeof (EngineParams)) == 0 &&
           curveEmphasis.widthLine == emphasis.widthLine && curveEmphasis.widthChip == emphasis.widthChip &&
           curveGainDb == deessGainDb;
}

void GraphModel::compute (const GraphInputs& in, GraphEmphasis emphasis, float deessGainDb)
{
    place (in, emphasis);
    if (curvesFor (emphasis, deessGainDb))
        return;
    computeWidthLine();
    computeContours();
    computeResponse (deessGainDb);
    hasCurves = true;
    curveInputs = inputs;
    curveEmphasis = emphasis;
    curveGainDb = deessGainDb;
}

void GraphModel::computeWidthLine()
{
    widthLine.clear();
    if (widthMode == 0)
        return;
    for (float x = 0.0f; x <= layout.W; x += widthStep)
        widthLine.push_back ({ x, widthLineY (layout.frequencyAt (x)) });
}

void GraphModel::computeContours()
{
    const auto& p = inputs.params;
    const double rate = inputs.sampleRate;
    const double rt = DecayProbe::modelDecaySeconds (p, rate);
    const auto loop = quorvane::space::engines::loopModel (p, rate);
    const double loopAt1k = loop.loopDb (1000.0);

    for (std::size_t j = 0; j < contours.size(); ++j)
    {
        auto& contour = contours[j];
        const double drop = 10.0 * (double)(j + 1);
        contour.points.clear();
        for (float x = 0.0f; x <= layout.W; x += contourStep)
        {
            const double f = layout.frequencyAt (x);
            // The loop's loss relative to 1 kHz stretches or shrinks the drop.
            const double share = loopAt1k < 0.0 ? loop.loopDb (f) / loopAt1k : 1.0;
            contour.points.push_back ({ x, layout.responseY (filterResponseDb (p, rate, f) - drop * share) });
        }
        contour.label = secondsText (drop / 60.0 * rt);
        contour.labelArea = { layout.xOf (1000.0) + 6.0f,
                              layout.responseY (filterResponseDb (p, rate, 1000.0) - drop) - 7.0f, 44.0f, 14.0f };
    }
}

void GraphModel::computeResponse (float deessGainDb)
{
    const auto& p = inputs.params;
    const double rate = inputs.sampleRate;
    responseFilled = isOn (p.cuton) || isOn (p.lpfon) || isOn (p.deesson);

    double centre = 0.0, q = 1.0;
    p.deessBand (centre, q);
    const bool dipping = isOn (p.deesson) && deessGainDb < 0.0f;

    response.clear();
    for (float x = 0.0f; x <= layout.W; x += responseStep)
    {
        const double f = layout.frequencyAt (x);
        double v = filterResponseDb (p, rate, f);
        if (dipping)
            v += peakingDb (f, centre, q, deessGainDb, rate);
        response.push_back ({ x, layout.responseY (v) });
    }

    dipShown = isOn (p.deesson) && deessGainDb < -0.05f;
    dip = { layout.xOf (centre),
            layout.responseY (peakingDb (centre, centre, q, deessGainDb, rate) + filterResponseDb (p, rate, centre)) };
}

} // namespace reverb::ui
