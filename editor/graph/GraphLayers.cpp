#include "editor/graph/GraphLayers.h"

#include "appkit/Look.h"
#include "editor/raster/RgbSpans.h"
#include "editor/raster/RowGradient.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace reverb::ui
{
namespace
{
using quorvane::space::engines::isOn;

const char* const slopeLabels[] = { "6 dB/oct", "12 dB/oct", "24 dB/oct" };
const char* const balanceCaption = "WET/DRY BALANCE";

bool touched (const LayerState& s, GraphPart part) noexcept { return s.hover == part || s.active == part; }

juce::Path line (const std::vector<juce::Point<float>>& points)
{
    juce::Path path;
    if (points.empty())
        return path;
    path.preallocateSpace ((int)points.size() * 3 + 3);
    path.startNewSubPath (points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo (points[i]);
    return path;
}

// The area between the points and the bottom.
juce::Path areaUnder (const std::vector<juce::Point<float>>& points, float bottom)
{
    juce::Path path;
    if (points.empty())
        return path;
    path.preallocateSpace ((int)points.size() * 3 + 9);
    path.startNewSubPath (points.front().x, bottom);
    for (const auto& p : points)
        path.lineTo (p);
    path.lineTo (points.back().x, bottom);
    path.closeSubPath();
    return path;
}

void strokeDashed (juce::Graphics& g, const juce::Path& path, float thickness, float on, float off)
{
    const float dashes[] = { on, off };
    juce::Path dashed;
    juce::PathStrokeType (thickness).createDashedStroke (dashed, path, dashes, 2);
    g.fillPath (dashed);
}

juce::ColourGradient vertical (juce::Colour top, float y0, juce::Colour bottom, float y1)
{
    return juce::ColourGradient (top, 0.0f, y0, bottom, 0.0f, y1, false);
}

void paintBalanceCaption (juce::Graphics& g, const GraphModel& model)
{
    const auto area = model.layout.balanceStrip;
    const float width = tracked (balanceCaption, 11.0f, 0.1f).getBoundingBox (0, -1, true).getWidth() + 14.0f;
    g.setColour (withAlphaOf (palette::text, 0.75));
    drawTracked (g, balanceCaption, { area.getX() + 6.0f, area.getCentreY() - 8.0f, width, 16.0f }, 11.0f, 0.1f,
                 juce::Justification::centred);
}

void paintBassMono (juce::Graphics& g, const GraphModel& model, const LayerState& s)
{
    const auto region = model.monoRegion;
    fillGradient (g, region,
                  juce::ColourGradient (withAlphaOf (s.colours[2], 0.28), region.getX(), 0.0f,
                                        withAlphaOf (s.colours[2], 0.04), region.getRight(), 0.0f, false));
}

void paintWidthLine (juce::Graphics& g, const GraphModel& model, const LayerState& s)
{
    const bool emphasised = touched (s, GraphPart::widthLine);
    const double alpha = model.widthMode == 1 ? 0.3 : emphasised ? 0.85 : 0.55;
    g.setColour (withAlphaOf (s.colours[2], alpha));
    strokeDashed (g, line (model.widthLine), emphasised ? 1.4f : 1.0f, 4.0f, 3.0f);
}

void paintMonoCorner (juce::Graphics& g, const GraphModel& model, const LayerState& s)
{
    const auto& plot = model.layout.plot;
    g.setColour (withAlphaOf (s.colours[2], touched (s, GraphPart::monoCorner) ? 0.95 : 0.65));
    g.fillRect (juce::Rectangle<float> (model.monoX - 0.5f, plot.getY(), 1.0f, plot.getHeight()));

    const auto dot = juce::Rectangle<float> (10.0f, 10.0f).withCentre ({ model.monoX, plot.getCentreY() });
    g.setColour (palette::bgDeep);
    g.fillEllipse (dot);
    g.setColour (s.colours[2]);
    g.drawEllipse (dot, 2.0f);
}

void paintContours (juce::Graphics& g, const GraphModel& model, const LayerState& s)
{
    const double lineAlpha[] = { 0.58, 0.44, 0.30 };
    const double labelAlpha[] = { 0.78, 0.64, 0.50 };
    g.setFont (textFont (11.0f));
    for (std::size_t j = 0; j < model.contours.size(); ++j)
    {
        const auto& contour = model.contours[j];
        g.setColour (withAlphaOf (s.colours[0], lineAlpha[j]));
        g.strokePath (line (contour.points), juce::PathStrokeType (1.1f));
        g.setColour (withAlphaOf (s.colours[1], labelAlpha[j]));
        g.drawText (contour.label, contour.labelArea, juce::Justification::centredLeft, false);
    }
}

void paintResponse (juce::Graphics& g, const GraphModel& model)
{
    const auto curve = line (model.response);
    if (! model.responseFilled)
    {
        g.setColour (withAlphaOf (palette::warn, 0.35));
        strokeDashed (g, curve, 1.0f, 4.0f, 4.0f);
        return;
    }
    fillGradient (
        g, areaUnder (model.response, model.layout.B),
        vertical (withAlphaOf (palette::warn, 0.1), model.zeroDbY, withAlphaOf (palette::warn, 0.0), model.minus24DbY));
    g.setColour (withAlphaOf (palette::warn, 0.75));
    g.strokePath (curve, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void paintDeessScale (juce::Graphics& g, const GraphModel& model, juce::Colour colour)
{
    g.setColour (withAlphaOf (colour, 0.7));
    g.setFont (textFont (10.0f));
    for (std::size_t k = 0; k < model.thresholdLabels.size(); ++k)
    {
        const float y = model.layout.thresholdY (-GraphModel::thresholdStepDb * (double)k);
        g.fillRect (juce::Rectangle<float> (model.deessLoX - 3.0f, y - 0.5f, 6.0f, 1.0f));
        g.drawText (GraphModel::thresholdTexts[k], model.thresholdLabels[k], juce::Justification::centredLeft, false);
    }
}

void paintDeesser (juce::Graphics& g, const GraphModel& model, const LayerState& s)
{
    const auto colour = s.colours[3];
    const bool edgeLit = touched (s, GraphPart::deessLowEdge) || touched (s, GraphPart::deessHighEdge) ||
                         touched (s, GraphPart::deessThreshold);
    const auto band = model.deessBand;
    g.setColour (withAlphaOf (colour, edgeLit ? 0.09 : 0.05));
    g.fillRect (band);

    const float thresholdDb = model.inputs.params.deessthr;
    const float levelY = model.layout.thresholdY (s.deessLevelDb);
    if (s.deessLevelDb > thresholdDb)
    {
        g.setColour (withAlphaOf (colour, 0.22));
        g.fillRect (
            juce::Rectangle<float>::leftTopRightBottom (band.getX(), levelY, band.getRight(), model.thresholdY));
    }

    for (auto [part, x] : { std::pair { GraphPart::deessLowEdge, model.deessLoX },
                            std::pair { GraphPart::deessHighEdge, model.deessHiX } })
    {
        g.setColour (withAlphaOf (colour, touched (s, part) ? 0.95 : 0.6));
        g.fillRect (juce::Rectangle<float> (x - 0.5f, band.getY(), 1.0f, band.getHeight()));
    }
    g.setColour (withAlphaOf (colour, touched (s, GraphPart::deessThreshold) ? 1.0 : 0.85));
    g.fillRect (model.thresholdBar);

    if (s.deessLevelDb > -60.0f)
    {
        g.setColour (withAlphaOf (palette::text, 0.75));
        g.fillRect (juce::Rectangle<float> (band.getX() + 2.0f, levelY - 0.5f, band.getWidth() - 4.0f, 1.0f));
    }

    paintDeessScale (g, model, colour);

    g.setColour (colour);
    const auto caption = model.deessCaption;
    drawTracked (g, "DE-ESS", caption, fitHeight ("DE-ESS", 11.0f, 0.1f, caption.getWidth(), 7.0f), 0.1f,
                 juce::Justification::centred);

    if (model.dipShown)
    {
        g.setFont (textFont (11.0f));
        g.drawText (juce::String (s.deessGainDb, 1) + " dB",
                    juce::Rectangle<float> (model.dip.x - 30.0f, model.dip.y + 6.0f, 60.0f, 13.0f),
                    juce::Justification::centred, false);
    }
}

void paintHandle (juce::Graphics& g, const GraphModel& model, juce::Point<float> at, bool lit)
{
    g.setColour (withAlphaOf (palette::warn, lit ? 0.5 : 0.18));
    g.fillRect (juce::Rectangle<float> (at.x - 0.5f, 0.0f, 1.0f, model.layout.B));
    const float r = lit ? 6.5f : 5.0f;
    const auto dot = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (at);
    g.setColour (palette::bgDeep);
    g.fillEllipse (dot);
    g.setColour (palette::warn);
    g.drawEllipse (dot, 2.0f);
}

void paintHandles (juce::Graphics& g, const GraphModel& model, const LayerState& s)
{
    const auto& p = model.inputs.params;
    if (isOn (p.cuton))
        paintHandle (g, model, model.lowCutPoint, touched (s, GraphPart::lowCutHandle));
    if (isOn (p.lpfon))
        paintHandle (g, model, model.lowPassPoint, touched (s, GraphPart::lowPassHandle));
}

void paintWidthDot (juce::Graphics& g, const GraphModel& model, const LayerState& s)
{
    const double alpha = model.widthMode == 1 ? 0.4 : 1.0;
    const auto dot = juce::Rectangle<float> (10.0f, 10.0f).withCentre (model.widthDot);
    g.setColour (withAlphaOf (palette::bgDeep, alpha));
    g.fillEllipse (dot);
    g.setColour (withAlphaOf (s.colours[2], alpha));
    g.drawEllipse (dot, 2.0f);
}

juce::Colour chipColour (GraphPart part, const LayerState& s)
{
    switch (part)
    {
        case GraphPart::lowCutChip:
        case GraphPart::lowPassChip: return palette::warn;
        case GraphPart::deesserChip: return s.colours[3];
        default: return s.colours[2];
    }
}

void paintChips (juce::Graphics& g, const GraphModel& model, const LayerState& s)
{
    for (std::size_t i = 0; i < chipRow.size(); ++i)
    {
        const auto part = chipRow[i].part;
        const auto area = model.layout.chips[i];
        const bool on = model.chipOn[i], hovered = s.hover == part;
        const auto colour = chipColour (part, s);

        g.setColour (on ? withAlphaOf (colour, 0.18) : withAlphaOf (palette::bgDeep, 0.75));
        g.fillRoundedRectangle (area, 9.0f);
        g.setColour (on ? colour : hovered ? brightened (palette::accentEdge, 0.4) : palette::accentEdge);
        g.drawRoundedRectangle (area.reduced (0.5f), 9.0f, 1.0f);

        g.setColour (on ? colour : palette::textFaint);
        g.fillEllipse (area.getX() + 7.0f, area.getCentreY() - 3.0f, 6.0f, 6.0f);

        const auto label = area.withTrimmedLeft (16.0f).withTrimmedRight (4.0f);
        g.setColour (on || hovered ? palette::text : palette::textDim);
        drawTracked (g, chipRow[i].label, label, fitHeight (chipRow[i].label, 11.0f, 0.1f, label.getWidth(), 8.0f),
                     0.1f, juce::Justification::centred);
    }
}

juce::Colour readoutColour (GraphPart part, const LayerState& s)
{
    switch (part)
    {
        case GraphPart::lowCutHandle:
        case GraphPart::lowPassHandle: return palette::warn;
        case GraphPart::monoCorner:
        case GraphPart::widthLine: return s.colours[2];
        default: return s.colours[3];
    }
}

void paintReadout (juce::Graphics& g, const GraphModel& model, const LayerState& s)
{
    const auto part = s.active != GraphPart::none ? s.active : s.hover;
    const auto text = readoutText (part, model, s.widthText);
    if (text.isEmpty())
        return;
    const auto font = textFont (13.0f);
    const auto box = readoutBounds (part, model, textWidth (font, text));
    g.setColour (withAlphaOf (palette::bgDeep, 0.9));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (withAlphaOf (readoutColour (part, s), 0.7));
    g.drawRoundedRectangle (box.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (palette::text);
    g.setFont (font);
    g.drawText (text, box, juce::Justification::centred, false);
}

juce::String slopeLabel (float slope) { return slopeLabels[std::clamp ((int)slope, 0, 2)]; }

juce::Point<float> readoutAnchor (GraphPart part, const GraphModel& model)
{
    switch (part)
    {
        case GraphPart::lowCutHandle: return model.lowCutPoint;
        case GraphPart::lowPassHandle: return model.lowPassPoint;
        case GraphPart::monoCorner: return { model.monoX, model.layout.B / 2.0f };
        case GraphPart::widthLine: return model.widthDot;
        case GraphPart::deessLowEdge: return { model.deessLoX, model.thresholdY };
        case GraphPart::deessHighEdge: return { model.deessHiX, model.thresholdY };
        default: return { (model.deessLoX + model.deessHiX) / 2.0f, model.thresholdY };
    }
}
} // namespace

juce::String readoutText (GraphPart part, const GraphModel& model, const juce::String& widthText)
{
    const auto& p = model.inputs.params;
    switch (part)
    {
        case GraphPart::lowCutHandle: return "Low cut " + formatFrequency (p.lowcut) + "  " + slopeLabel (p.cutslope);
        case GraphPart::lowPassHandle:
            return "Low-pass " + formatFrequency (p.effectiveLowPass()) + "  " + slopeLabel (p.lpfslope);
        case GraphPart::monoCorner: return "Bass mono below " + formatFrequency (p.monobass);
        case GraphPart::widthLine: return "Width " + widthText;
        case GraphPart::deessLowEdge:
        case GraphPart::deessHighEdge:
            return "De-ess " + formatFrequency (model.deessLo) + " - " + formatFrequency (model.deessHi);
        case GraphPart::deessThreshold: return "De-ess threshold " + juce::String (p.deessthr, 1) + " dB";
        default: return {};
    }
}

juce::Rectangle<float> readoutBounds (GraphPart part, const GraphModel& model, float textW)
{
    const auto area = model.layout.graphArea;
    const auto anchor = readoutAnchor (part, model);
    const float w = std::min (textW + 16.0f, area.getWidth() - 8.0f);
    const float h = std::min (22.0f, area.getHeight() - 8.0f);
    const float x = std::max (area.getX() + 4.0f, std::min (anchor.x - w / 2.0f, area.getRight() - 4.0f - w));
    float y = anchor.y - 34.0f;
    if (y < area.getY() + 4.0f)
        y = anchor.y + 14.0f;
    y = std::min (y, area.getBottom() - 4.0f - h);
    return { x, y, w, h };
}

void balanceBars (const GraphLayout& layout, const BalanceSummary& strip, juce::Colour wet, BalanceBars& out)
{
    const auto area = layout.balanceStrip;
    out.content = strip.hasContent();
    out.colours.assign ((std::size_t)std::max (0, (int)std::ceil (area.getWidth() / balanceBarWidth)), 0);
    if (! out.content)
        return;
    // The bands lie 1/20 decade apart from 20 Hz: a bar's band position
    // is straight the axis' logarithm, at every refresh for every bar.
    const double log20 = std::log10 (20.0);
    for (std::size_t i = 0; i < out.colours.size(); ++i)
    {
        const float x = (float)i * balanceBarWidth;
        const double position = std::clamp ((layout.log10FrequencyAt (x + 1.0f) - log20) * 20.0, 0.0, 60.0);
        double d = 0.0;
        if (! strip.deviationAt (position, d) || std::abs (d) < 1.0)
            continue;
        const double k = std::min (1.0, (std::abs (d) - 1.0) / 9.0);
        out.colours[i] =
            (d > 0.0 ? withAlphaOf (wet, 0.15 + 0.7 * k) : withAlphaOf (palette::greyLilac, 0.08 + 0.4 * k)).getARGB();
    }
}

void changedBarRuns (const BalanceBars& now, const BalanceBars& shown, juce::Rectangle<int> strip, int cost,
                     std::vector<juce::Rectangle<int>>& out)
{
    out.clear();
    const auto barX = [] (std::size_t i) { return (int)((float)i * balanceBarWidth); };
    const std::size_t count = std::min (now.colours.size(), shown.colours.size());
    for (std::size_t i = 0; i < count;)
    {
        if (now.colours[i] == shown.colours[i])
        {
            ++i;
            continue;
        }
        const auto start = i;
        while (i < count && now.colours[i] != shown.colours[i])
            ++i;
        const auto run = juce::Rectangle<int>::leftTopRightBottom (barX (start), strip.getY(), barX (i), strip.getBottom());
        if (! out.empty() && (long long)(run.getX() - out.back().getRight()) * strip.getHeight() < cost)
            out.back() = out.back().getUnion (run);
        else
            out.push_back (run);
    }
}

void paintBalanceBars (juce::Graphics& g, const GraphLayout& layout, const BalanceBars& bars)
{
    if (! bars.content)
        return;
    const auto area = layout.balanceStrip;
    const juce::Graphics::ScopedSaveState keep (g);
    g.reduceClipRegion (layout.graphArea.getSmallestIntegerContainer());
    g.setColour (palette::accentWash);
    g.fillRect (area.withTop (area.getBottom() - 1.0f));
    for (std::size_t i = 0; i < bars.colours.size(); ++i)
        if (bars.colours[i] != 0)
        {
            g.setColour (juce::Colour (bars.colours[i]));
            g.fillRect (juce::Rectangle<float> ((float)i * balanceBarWidth, area.getY(), balanceBarWidth,
                                                area.getHeight() - 1.0f));
        }
}

void blendBalanceBars (juce::Image::BitmapData& pixels, juce::Rectangle<int> area, const GraphLayout& layout,
                       const BalanceBars& bars, int scale)
{
    if (! bars.content)
        return;
    const auto strip = (layout.balanceStrip.getIntersection (layout.graphArea) * (float)scale).toNearestInt();
    const auto line = strip.withTop (strip.getBottom() - scale).getIntersection (area);
    for (int y = line.getY(); y < line.getBottom(); ++y)
        rgb::blendSolid (pixels.getPixelPointer (line.getX(), y), line.getWidth(), palette::accentWash.getPixelARGB());

    // The bars are the same in every row: their colours along one row, then
    // that row blended into each (a blend per bar and row cost more than the
    // pixels). Message thread only.
    const auto r = strip.withTrimmedBottom (scale).getIntersection (area);
    if (r.isEmpty())
        return;
    static thread_local std::vector<juce::uint8> colour, alpha;
    colour.assign ((std::size_t)r.getWidth() * 3, 0);
    alpha.assign (colour.size(), 0);
    const int width = (int)balanceBarWidth * scale;
    for (int x = r.getX(); x < r.getRight(); ++x)
    {
        const auto i = (std::size_t)(x / width);
        if (i >= bars.colours.size() || bars.colours[i] == 0)
            continue;
        const auto c = juce::Colour (bars.colours[i]).getPixelARGB();
        const auto at = (std::size_t)(x - r.getX()) * 3;
        rgb::pixelBytes (c, colour.data() + at);
        std::fill_n (alpha.data() + at, 3, (juce::uint8)c.getAlpha());
    }
    for (int y = r.getY(); y < r.getBottom(); ++y)
        rgb::blendBytes (pixels.getPixelPointer (r.getX(), y), colour.data(), alpha.data(), r.getWidth() * 3);
}

void paintSettingLayers (juce::Graphics& g, const GraphModel& model, bool strip, const LayerState& s)
{
    const juce::Graphics::ScopedSaveState keep (g);
    g.reduceClipRegion (model.layout.graphArea.getSmallestIntegerContainer());
    const auto& p = model.inputs.params;

    if (strip)
        paintBalanceCaption (g, model);
    if (isOn (p.monoon))
        paintBassMono (g, model, s);
    if (model.widthMode != 0)
        paintWidthLine (g, model, s);
    if (isOn (p.monoon))
        paintMonoCorner (g, model, s);
    paintContours (g, model, s);
    paintResponse (g, model);
    if (isOn (p.deesson))
        paintDeesser (g, model, s);
    paintHandles (g, model, s);
    if (model.widthMode != 0)
        paintWidthDot (g, model, s);
    paintChips (g, model, s);
    paintReadout (g, model, s);
}

} // namespace reverb::ui
