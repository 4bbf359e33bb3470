#include "editor/graph/DecayGlass.h"

#include "editor/raster/RowGradient.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace reverb
{
namespace
{
constexpr float silentDb = -200.0f;
constexpr float realFrameDb = -150.0f; // below this a frame is silence before the onset
constexpr double topHysteresisDb = 9.0;
constexpr double spanGrow = 1.04, spanShrink = 0.8;
constexpr double topSnapDb = 0.05, spanSnap = 0.002;

constexpr float marginX = 16.0f;
constexpr float marginTop = 12.0f;
constexpr float reservedHeight = 24.0f, extraGap = 16.0f, maxInset = 40.0f;

constexpr float fillAlpha = 0.05f, lineAlpha = 0.45f, lineWidth = 1.2f;
} // namespace

DecayGlass::DecayGlass() { built.points.reserve (2048); }

void DecayGlass::setCurve (const DecayCurve& c)
{
    if (c.valid != curve.valid || c.frameSeconds != curve.frameSeconds || c.levels != curve.levels)
        ++curveRevision;
    curve = c;
    fit();
}

std::uint64_t DecayGlass::revision() const noexcept
{
    // FNV-1a over everything paint reads besides the rectangle.
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&h] (std::uint64_t v) {
        for (int i = 0; i < 8; ++i)
        {
            h ^= (v >> (8 * i)) & 0xFFu;
            h *= 1099511628211ull;
        }
    };
    const auto bits = [] (double d) {
        std::uint64_t u = 0;
        std::memcpy (&u, &d, sizeof (u));
        return u;
    };
    mix (curveRevision);
    mix (bits (axis.shownTop));
    mix (bits (axis.shownSpan));
    mix (colours[1].getARGB());
    mix (colours[2].getARGB());
    return h;
}

void DecayGlass::setMinSeconds (double seconds)
{
    axis.minSeconds = std::clamp (seconds, 0.5, 10.0);
    axis.targetSpan = std::max (axis.targetSpan, axis.minSeconds);
}

void DecayGlass::fit()
{
    const auto& levels = curve.levels;
    if (! curve.valid || levels.empty())
        return;

    float peak = silentDb;
    std::size_t peakIndex = 0;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i] > peak)
        {
            peak = levels[i];
            peakIndex = i;
        }

    std::size_t end = peakIndex;
    for (std::size_t i = peakIndex; i < levels.size(); ++i)
        if (levels[i] > peak - endDb)
            end = i;

    const double span = std::max ((double)(end + 1) * curve.frameSeconds, axis.minSeconds);
    const double top = peak + headroomDb;

    if (axis.first)
    {
        axis.shownTop = axis.targetTop = top;
        axis.shownSpan = axis.targetSpan = span;
        axis.first = false;
        return;
    }
    if (top > axis.targetTop || top < axis.targetTop - topHysteresisDb)
        axis.targetTop = top;
    if (span > spanGrow * axis.targetSpan || span < spanShrink * axis.targetSpan)
        axis.targetSpan = span;
}

bool DecayGlass::tick (double dt)
{
    const double topBefore = axis.shownTop, spanBefore = axis.shownSpan;
    const double k = std::clamp (dt / easeSeconds, 0.0, 1.0);
    axis.shownTop += (axis.targetTop - axis.shownTop) * k;
    axis.shownSpan *= std::pow (axis.targetSpan / axis.shownSpan, k);

    if (std::abs (axis.shownTop - axis.targetTop) < topSnapDb)
        axis.shownTop = axis.targetTop;
    if (std::abs (axis.shownSpan / axis.targetSpan - 1.0) < spanSnap)
        axis.shownSpan = axis.targetSpan;
    return axis.shownTop != topBefore || axis.shownSpan != spanBefore;
}

float DecayGlass::shownLevel (int i, int n) const noexcept
{
    const auto& levels = curve.levels;
    const float own = levels[(std::size_t)i];
    if (own < realFrameDb)
        return own;
    const auto neighbour = [&] (int k) {
        if (k < 0 || k >= n)
            return own;
        const float level = levels[(std::size_t)k];
        return level < realFrameDb ? own : level;
    };
    return (neighbour (i - 1) + own + neighbour (i + 1)) / 3.0f;
}

void DecayGlass::buildTrace (juce::Rectangle<float> r)
{
    built.points.clear();
    built.hasTrace = curve.valid && ! curve.levels.empty() && curve.frameSeconds > 0.0;
    if (! built.hasTrace)
        return;

    const double top = axis.shownTop, span = axis.shownSpan;
    const float plotX = r.getX() + marginX;
    const float plotW = std::max (r.getWidth() - 2.0f * marginX, 0.0f);
    float a = std::max (r.getHeight() - reservedHeight, 0.0f);
    a -= std::min (a, extraGap);
    const float inset = std::min (a, maxInset);
    const float plotH = a - inset;
    const float plotTop = r.getY() + marginTop + inset;
    const float bottom = plotTop + plotH;

    const double frames = std::ceil (span / curve.frameSeconds);
    const int n = (int)std::min (frames, (double)curve.levels.size());

    built.fillStart = { plotX, bottom };
    for (int i = 0; i < n; ++i)
    {
        const double t = shownLevel (i, n);
        const float x = plotX + (float)((double)i * curve.frameSeconds / span) * plotW;
        const float y = plotTop + (float)((top - std::clamp (t, top - rangeDb, top)) / rangeDb) * plotH;
        built.points.push_back ({ x, y });
    }
    built.fillEnd = { plotX + (float)((double)n * curve.frameSeconds / span) * plotW, bottom };
    built.gradientTop = plotTop;
    built.gradientBottom = bottom;
}

void DecayGlass::paint (juce::Graphics& g, juce::Rectangle<float> r, float alpha)
{
    buildTrace (r);
    if (! built.hasTrace || built.points.empty())
        return;

    juce::Path outline;
    outline.preallocateSpace ((int)built.points.size() * 3 + 3);
    outline.startNewSubPath (built.points.front());
    for (std::size_t i = 1; i < built.points.size(); ++i)
        outline.lineTo (built.points[i]);

    // A trace without height has an empty fill, and a gradient needs length.
    if (built.gradientBottom > built.gradientTop)
    {
        juce::Path fill;
        fill.preallocateSpace ((int)built.points.size() * 3 + 9);
        fill.startNewSubPath (built.fillStart);
        for (const auto& p : built.points)
            fill.lineTo (p);
        fill.lineTo (built.fillEnd);
        fill.closeSubPath();
        ui::fillGradient (g, fill,
                          juce::ColourGradient (ui::withAlphaOf (colours[1], fillAlpha * alpha), 0.0f,
                                                built.gradientTop, ui::withAlphaOf (colours[1], 0.0), 0.0f,
                                                built.gradientBottom, false));
    }

    g.setColour (ui::withAlphaOf (colours[2], lineAlpha * alpha));
    g.strokePath (outline, juce::PathStrokeType (lineWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace reverb
