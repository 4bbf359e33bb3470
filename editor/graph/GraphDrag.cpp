#include "editor/graph/GraphDrag.h"

#include <algorithm>
#include <cmath>

namespace reverb::ui
{
namespace
{
using quorvane::space::engines::isOn;

constexpr float grab = 6.0f;        // half width of a line's grip
constexpr float guideGrab = 8.0f;   // distance of a point on a handle's guide
constexpr float handleGrab = 14.0f; // farthest grip of a handle
constexpr float slopeStep = 24.0f;  // pixels of vertical travel per slope step
constexpr float slopeLimit = 30.0f;
constexpr double widthFloorDb = -GraphLayout::responseSpanDb;

const GraphPart chipOrder[] = { GraphPart::lowCutChip, GraphPart::lowPassChip, GraphPart::bassMonoChip,
                                GraphPart::deesserChip, GraphPart::widthChip };

float handleDistance (juce::Point<float> handle, juce::Point<float> point) noexcept
{
    const float d = handle.getDistanceFrom (point);
    return std::abs (point.x - handle.x) < grab ? std::min (d, guideGrab) : d;
}

GraphPart handleAt (const GraphModel& model, juce::Point<float> point) noexcept
{
    const auto& p = model.inputs.params;
    GraphPart best = GraphPart::none;
    float bestDistance = handleGrab;
    if (isOn (p.cuton))
    {
        const float d = handleDistance (model.lowCutPoint, point);
        if (d < bestDistance)
        {
            best = GraphPart::lowCutHandle;
            bestDistance = d;
        }
    }
    if (isOn (p.lpfon) && handleDistance (model.lowPassPoint, point) < bestDistance)
        best = GraphPart::lowPassHandle;
    return best;
}

GraphPart deesserAt (const GraphModel& model, juce::Point<float> point) noexcept
{
    if (std::abs (point.y - model.thresholdY) < grab && point.x > model.deessLoX + grab &&
        point.x < model.deessHiX - grab)
        return GraphPart::deessThreshold;
    if (std::abs (point.x - model.deessLoX) < grab)
        return GraphPart::deessLowEdge;
    if (std::abs (point.x - model.deessHiX) < grab)
        return GraphPart::deessHighEdge;
    return GraphPart::none;
}

bool onWidthLine (const GraphModel& model, juce::Point<float> point) noexcept
{
    if (model.widthMode == 0)
        return false;
    const float start = isOn (model.inputs.params.monoon) ? model.monoX : 0.0f;
    if (! (point.x > start && point.x <= model.layout.W))
        return false;
    return std::abs (point.y - model.widthLineY (model.layout.frequencyAt (point.x))) < grab;
}

int slopeChange (GraphDrag& drag, float dy, const char* id, float slope, ParamChange* out) noexcept
{
    drag.slopeSum += dy;
    const int index = std::clamp ((int)slope, 0, 2);
    int count = 0;
    if (drag.slopeSum > slopeStep && index < 2)
    {
        out[count++] = { id, (float)(index + 1) };
        drag.slopeSum = 0.0f;
    }
    else if (drag.slopeSum < -slopeStep && index > 0)
    {
        out[count++] = { id, (float)(index - 1) };
        drag.slopeSum = 0.0f;
    }
    drag.slopeSum = std::clamp (drag.slopeSum, -slopeLimit, slopeLimit);
    return count;
}

float widthFromDb (double db) noexcept
{
    return db < widthFloorDb ? 0.0f : (float)std::min (100.0, 100.0 * std::pow (10.0, db / 20.0));
}

double anchorDb (float width) noexcept
{
    if (width <= 0.0f)
        return widthFloorDb;
    return std::clamp (20.0 * std::log10 (width / 100.0), widthFloorDb, 0.0);
}

int widthChange (GraphDrag& drag, const GraphModel& model, float y, bool fine, ParamChange* out) noexcept
{
    if (fine != drag.fine)
    {
        drag.anchorY = drag.last.y;
        drag.anchorWidth = drag.reachedWidth;
        drag.fine = fine;
    }
    if (! drag.widthUnderWay && y == drag.anchorY)
        return 0;

    float width = drag.anchorWidth;
    if (y != drag.anchorY)
    {
        const double pxPerDb = std::max ((double)model.layout.h / GraphLayout::responseSpanDb, 0.001);
        const double db = anchorDb (drag.anchorWidth) - (y - drag.anchorY) / pxPerDb * (fine ? 0.1 : 1.0);
        width = widthFromDb (db);
    }
    drag.reachedWidth = width;
    out[0] = { "width", width };
    return 1;
}

void deessBounds (const EngineParams& p, double& lo, double& hi) noexcept
{
    lo = std::clamp ((double)p.deesslo, 1000.0, 16000.0);
    hi = std::clamp (std::max ((double)p.deesshi, 1.15 * lo), 1150.0, 20000.0);
}
} // namespace

void GraphDrag::reset() noexcept
{
    const float keep = lastWidth;
    *this = GraphDrag();
    lastWidth = keep;
}

GraphPart partAt (const GraphModel& model, juce::Point<float> point) noexcept
{
    for (auto part : chipOrder)
        if (model.layout.chipRect (part).contains (point))
            return part;

    const auto& p = model.inputs.params;
    if (isOn (p.monoon) && std::abs (point.x - model.monoX) < grab)
        return GraphPart::monoCorner;

    if (isOn (p.deesson))
        if (const auto part = deesserAt (model, point); part != GraphPart::none)
            return part;

    if (const auto part = handleAt (model, point); part != GraphPart::none)
        return part;

    return onWidthLine (model, point) ? GraphPart::widthLine : GraphPart::none;
}

void beginDrag (GraphDrag& drag, const GraphModel& model, GraphPart part, juce::Point<float> point, bool fine) noexcept
{
    drag.reset();
    drag.part = part;
    drag.last = point;
    drag.fine = fine;
    const auto& p = model.inputs.params;
    drag.startHz = part == GraphPart::lowCutHandle ? p.lowcut : part == GraphPart::lowPassHandle ? p.lpf : 0.0;
    drag.anchorY = point.y;
    drag.anchorWidth = drag.reachedWidth = std::clamp (p.width, 0.0f, 100.0f);
}

int dragChanges (GraphDrag& drag, const GraphModel& model, juce::Point<float> point, bool fine,
                 ParamChange* out) noexcept
{
    const auto& p = model.inputs.params;
    const auto& layout = model.layout;
    const double f = layout.frequencyAt (point.x);
    const float dy = point.y - drag.last.y;
    int count = 0;

    switch (drag.part)
    {
        case GraphPart::lowCutHandle:
        {
            double top = 1000.0;
            if (isOn (p.lpfon))
                top = std::min (1000.0, std::max (std::min (drag.startHz, 1000.0), p.lpf / 2.0));
            out[count++] = { "lowcut", (float)std::clamp (f, 20.0, std::max (20.0, top)) };
            count += slopeChange (drag, dy, "cutslope", p.cutslope, out + count);
            break;
        }
        case GraphPart::lowPassHandle:
        {
            double bottom = 500.0;
            if (isOn (p.cuton))
                bottom = std::max (500.0, std::min (std::max (drag.startHz, 500.0), 2.0 * p.lowcut));
            out[count++] = { "lpf", (float)std::min (std::max (f, std::min (bottom, 20000.0)), 20000.0) };
            count += slopeChange (drag, dy, "lpfslope", p.lpfslope, out + count);
            break;
        }
        case GraphPart::monoCorner: out[count++] = { "monobass", (float)std::clamp (f, 40.0, 300.0) }; break;
        case GraphPart::widthLine: count = widthChange (drag, model, point.y, fine, out); break;
        case GraphPart::deessLowEdge:
        {
            double lo = 0.0, hi = 0.0;
            deessBounds (p, lo, hi);
            const double value = f < 2000.0 ? 2000.0 : std::min (f, std::max (2000.0, std::min (12000.0, hi / 1.15)));
            out[count++] = { "deesslo", (float)value };
            break;
        }
        case GraphPart::deessHighEdge:
        {
            double lo = 0.0, hi = 0.0;
            deessBounds (p, lo, hi);
            out[count++] = { "deesshi",
                             (float)std::clamp (f, std::min (std::max (1.15 * lo, 3000.0), 16000.0), 16000.0) };
            break;
        }
        case GraphPart::deessThreshold:
            // A plot without height has no threshold scale to drag along.
            if (layout.h > 0.0f)
                out[count++] = { "deessthr", std::clamp ((point.y - layout.T) * -60.0f / layout.h, -60.0f, 0.0f) };
            break;
        default: break;
    }

    drag.last = point;
    return count;
}

int chipToggle (GraphDrag& drag, const GraphModel& model, juce::Point<float> point, ParamChange* out) noexcept
{
    const auto& p = model.inputs.params;
    if (! model.layout.chipRect (drag.part).contains (point))
        return 0;

    const auto flip = [&] (const char* id, float value) {
        out[0] = { id, isOn (value) ? 0.0f : 1.0f };
        return 1;
    };
    switch (drag.part)
    {
        case GraphPart::lowCutChip: return flip ("cuton", p.cuton);
        case GraphPart::lowPassChip: return flip ("lpfon", p.lpfon);
        case GraphPart::bassMonoChip: return flip ("monoon", p.monoon);
        case GraphPart::deesserChip: return flip ("deesson", p.deesson);
        case GraphPart::widthChip:
            if (p.width < 99.95f)
            {
                drag.lastWidth = p.width;
                out[0] = { "width", 100.0f };
            }
            else
            {
                out[0] = { "width", drag.lastWidth };
            }
            return 1;
        default: return 0;
    }
}

void endDrag (GraphDrag& drag, const GraphModel& model) noexcept
{
    const float width = model.inputs.params.width;
    if (drag.part == GraphPart::widthLine && drag.widthUnderWay && width < 99.95f)
        drag.lastWidth = width;
}

int defaultFor (GraphPart part, ParamChange* out) noexcept
{
    switch (part)
    {
        case GraphPart::lowCutHandle: out[0] = { "lowcut", 150.0f }; return 1;
        case GraphPart::lowPassHandle: out[0] = { "lpf", 8000.0f }; return 1;
        case GraphPart::monoCorner: out[0] = { "monobass", 120.0f }; return 1;
        case GraphPart::widthLine: out[0] = { "width", 100.0f }; return 1;
        case GraphPart::deessLowEdge: out[0] = { "deesslo", 5000.0f }; return 1;
        case GraphPart::deessHighEdge: out[0] = { "deesshi", 9000.0f }; return 1;
        case GraphPart::deessThreshold: out[0] = { "deessthr", -45.0f }; return 1;
        default: return 0;
    }
}

} // namespace reverb::ui
