#include "editor/graph/SpectrumView.h"

#include "analysis/SpectrumAnalyser.h"
#include "editor/graph/GraphGround.h"
#include "editor/shared/TooltipTable.h"

#include <cstring>
#include <utility>

namespace reverb::ui
{
namespace
{
using quorvane::space::engines::isOn;

// Rows of the tooltip table for the graph's parts.
int tipRow (GraphPart part) noexcept
{
    switch (part)
    {
        case GraphPart::lowCutChip: return tips::lowCut;
        case GraphPart::lowPassChip: return tips::lowPass;
        case GraphPart::bassMonoChip: return tips::bassMono;
        case GraphPart::deesserChip: return tips::deesser;
        case GraphPart::widthChip: return tips::width;
        case GraphPart::lowCutHandle: return tips::lowCutCorner;
        case GraphPart::lowPassHandle: return tips::lowPassCorner;
        case GraphPart::monoCorner: return tips::monoCorner;
        case GraphPart::deessLowEdge:
        case GraphPart::deessHighEdge: return tips::deessBand;
        case GraphPart::deessThreshold: return tips::deessThreshold;
        case GraphPart::widthLine: return tips::widthLine;
        default: return tips::none;
    }
}

juce::MouseCursor cursorFor (GraphPart part)
{
    if (part == GraphPart::none)
        return juce::MouseCursor::NormalCursor;
    return part == GraphPart::widthLine ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::DraggingHandCursor;
}

bool sameValues (const EngineParams& a, const EngineParams& b) noexcept
{
    return std::memcmp (&a, &b, sizeof (EngineParams)) == 0;
}
} // namespace

SpectrumView::Ground::Ground (SpectrumView& owner) : view (owner)
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

void SpectrumView::Ground::invalidate()
{
    buffer.invalidateBase();
    repaint();
}

void SpectrumView::Ground::paint (juce::Graphics& g)
{
    const GraphLayout layout (getWidth(), getHeight(), view.balanceStrip, viewSampleRate (view.sampleRate));
    const auto paintBase = [&] (juce::Graphics& bg) {
        paintGround (bg, layout, frequencyGrid (layout), view.groundColours);
    };
    GroundBuffer::Painter paintTop;
    if (view.underlay && view.underlayRevision)
        paintTop = [&] (juce::Graphics& tg) {
            tg.reduceClipRegion (layout.graphArea.getSmallestIntegerContainer());
            view.underlay (tg, layout.plot);
        };
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto& background =
        buffer.picture (scale, getLocalBounds(), paintBase, paintTop, paintTop ? view.underlayRevision() : 0);
    view.paintOver (g, background, buffer.version(), scale);
}

SpectrumView::SpectrumView (params::HandleTable table, const SpectrumAnalyser& input, const SpectrumAnalyser& wetMid,
                            const SpectrumAnalyser& wetSide)
    : handles (std::move (table)), inputSpectrum (input), midSpectrum (wetMid), sideSpectrum (wetSide)
{
    setOpaque (true);
    addAndMakeVisible (ground);
}

SpectrumView::~SpectrumView() = default;

bool SpectrumView::update (const EngineParams& next, double rate, bool spectraUpdated, DeessReadout meters)
{
    const EngineParams clean = EngineParams::sanitised (next);
    const bool rateChanged = std::memcmp (&rate, &sampleRate, sizeof (double)) != 0;
    const bool changed = ! sameValues (clean, params) || rateChanged;
    const bool meterChanged = isOn (clean.deesson) && (meters.levelDb != deessLevelDb || meters.gainDb != deessGainDb);

    if (rateChanged)
        ground.invalidate(); // the frequency grid follows the rate

    params = clean;
    sampleRate = rate;
    deessLevelDb = meters.levelDb;
    deessGainDb = meters.gainDb;

    if (balanceStrip && spectraUpdated && sampleRate > 0.0)
        bands.follow (midSpectrum, inputSpectrum, sampleRate);

    if (changed || meterChanged)
        repaint();
    if (spectraUpdated)
        followSpectra();
    return changed || spectraUpdated || meterChanged;
}

GraphLayout SpectrumView::currentLayout() const
{
    return GraphLayout (getWidth(), getHeight(), balanceStrip, viewSampleRate (sampleRate));
}

void SpectrumView::followSpectra()
{
    const auto layout = currentLayout();
    curves.compute (layout, viewSampleRate (sampleRate), inputSpectrum, midSpectrum, sideSpectrum);
    curvesLayout = layout;
    curvesValid = true;

    // Only the bands of columns where the spectra's lines are or were, and
    // the balance strip.
    SpectraRaster::reach (curves, layout, spectraBand, reaching);
    if (reached.size() != reaching.size())
        reached.assign (reaching.size(), { 0.0f, layout.B });
    for (std::size_t k = 0; k < reaching.size(); ++k)
    {
        const auto span = reached[k].getUnionWith (reaching[k]);
        if (span.getStart() >= layout.B)
            continue;
        const auto x = (int)k * (int)spectraBand;
        const auto area =
            juce::Rectangle<int>::leftTopRightBottom (x - 2, (int)std::floor (span.getStart()) - 2,
                                                      x + (int)spectraBand + 2, (int)std::ceil (span.getEnd()) + 2)
                .getIntersection (getLocalBounds());
        staleSpectra.add (area);
        repaint (area);
    }
    reached.swap (reaching);
    if (balanceStrip)
    {
        const auto strip = layout.balanceStrip.getSmallestIntegerContainer().getIntersection (getLocalBounds());
        staleSpectra.add (strip);
        repaint (strip);
    }
}

GraphInputs SpectrumView::liveInputs() const
{
    GraphInputs in;
    in.width = getWidth();
    in.height = getHeight();
    in.balanceStrip = balanceStrip;
    in.sampleRate = viewSampleRate (sampleRate);
    in.params = params;

    const auto live = [] (const params::Handle& h, float& field) {
        if (h.isBound())
            field = h.real();
    };
    live (handles.lowcut, in.params.lowcut);
    live (handles.cutslope, in.params.cutslope);
    live (handles.lpf, in.params.lpf);
    live (handles.lpfslope, in.params.lpfslope);
    live (handles.cuton, in.params.cuton);
    live (handles.lpfon, in.params.lpfon);
    live (handles.width, in.params.width);
    return in;
}

GraphEmphasis SpectrumView::emphasis() const noexcept
{
    return { hoverPart == GraphPart::widthLine || active == GraphPart::widthLine,
             hoverPart == GraphPart::widthChip || active == GraphPart::widthChip };
}

const GraphModel& SpectrumView::placedModel()
{
    model.place (liveInputs(), emphasis());
    return model;
}

params::Handle* SpectrumView::handleFor (const char* id)
{
    for (std::size_t i = 0; i < params::HandleTable::ids.size(); ++i)
        if (std::strcmp (params::HandleTable::ids[i], id) == 0)
            return &handles[i];
    return nullptr;
}

void SpectrumView::apply (const ParamChange* changes, int count, bool asGesture)
{
    for (int i = 0; i < count; ++i)
    {
        auto* h = changes[i].id != nullptr ? handleFor (changes[i].id) : nullptr;
        if (h == nullptr || ! h->isBound())
            continue;
        if (asGesture)
            h->setAsGesture (changes[i].value);
        else
            h->setNormalised (h->toNormalised (changes[i].value));
    }
}

void SpectrumView::setBalanceStrip (bool shown)
{
    if (shown == balanceStrip)
        return;
    // What the bands followed before the strip was hidden is no balance of the sound that plays now.
    bands = {};
    balanceStrip = shown;
    ground.invalidate(); // the plot, and with it the level grid, moves
    repaint();
}

void SpectrumView::setColours (const GraphScheme& next)
{
    if (next == colours)
        return;
    colours = next;
    repaint();
}

void SpectrumView::setGroundColours (const GraphScheme& next)
{
    if (next == groundColours)
        return;
    groundColours = next;
    ground.invalidate();
}

void SpectrumView::setHover (GraphPart part)
{
    if (part == hoverPart)
        return;
    hoverPart = part;
    setMouseCursor (cursorFor (part));
    repaint();
}

std::array<params::Handle*, 2> SpectrumView::gestureHandles (GraphPart part)
{
    switch (part)
    {
        case GraphPart::lowCutHandle: return { &handles.lowcut, &handles.cutslope };
        case GraphPart::lowPassHandle: return { &handles.lpf, &handles.lpfslope };
        case GraphPart::monoCorner: return { &handles.monobass, nullptr };
        case GraphPart::deessLowEdge: return { &handles.deesslo, nullptr };
        case GraphPart::deessHighEdge: return { &handles.deesshi, nullptr };
        case GraphPart::deessThreshold: return { &handles.deessthr, nullptr };
        default: return { nullptr, nullptr }; // the width line opens its gesture at its first step
    }
}

void SpectrumView::openGestures (GraphPart part)
{
    for (auto* h : gestureHandles (part))
        if (h != nullptr)
            h->beginGesture();
}

void SpectrumView::closeGestures (GraphPart part)
{
    const auto opened = gestureHandles (part);
    for (auto it = opened.rbegin(); it != opened.rend(); ++it)
        if (*it != nullptr)
            (*it)->endGesture();
    if (part == GraphPart::widthLine && drag.widthUnderWay)
        handles.width.endGesture();
}

void SpectrumView::mouseMove (const juce::MouseEvent& e) { setHover (partAt (placedModel(), e.position)); }

void SpectrumView::mouseExit (const juce::MouseEvent&) { setHover (GraphPart::none); }

void SpectrumView::mouseDown (const juce::MouseEvent& e)
{
    const auto& placed = placedModel();
    active = partAt (placed, e.position);
    beginDrag (drag, placed, active, e.position, e.mods.isShiftDown());
    openGestures (active);
    repaint();
}

void SpectrumView::mouseDrag (const juce::MouseEvent& e)
{
    if (active == GraphPart::none)
        return;
    ParamChange changes[maxChanges];
    const int count = dragChanges (drag, placedModel(), e.position, e.mods.isShiftDown(), changes);
    if (active == GraphPart::widthLine && count > 0 && ! drag.widthUnderWay)
    {
        handles.width.beginGesture();
        drag.widthUnderWay = true;
    }
    apply (changes, count, false);
    if (count > 0)
        repaint();
}

void SpectrumView::mouseUp (const juce::MouseEvent& e)
{
    ParamChange toggle[maxChanges];
    const int count = chipToggle (drag, placedModel(), e.position, toggle);
    apply (toggle, count, true);
    closeGestures (active);
    endDrag (drag, placedModel());
    drag.reset();
    active = GraphPart::none;
    repaint();
}

void SpectrumView::mouseDoubleClick (const juce::MouseEvent& e)
{
    ParamChange reset[maxChanges];
    const int count = defaultFor (partAt (placedModel(), e.position), reset);
    apply (reset, count, true);
    if (count > 0)
        repaint();
}

juce::String SpectrumView::tip (juce::Point<float> point)
{
    const auto part = partAt (placedModel(), point);
    if (part != GraphPart::none)
        return tipText (tipRow (part));
    if (balanceStrip && model.layout.balanceStrip.contains (point))
        return tipText (tips::balance);
    return {};
}

bool SpectrumView::LayerKey::operator== (const LayerKey& o) const noexcept
{
    return inputs.width == o.inputs.width && inputs.height == o.inputs.height &&
           inputs.balanceStrip == o.inputs.balanceStrip && inputs.sampleRate == o.inputs.sampleRate &&
           sameValues (inputs.params, o.inputs.params) && emphasis.widthLine == o.emphasis.widthLine &&
           emphasis.widthChip == o.emphasis.widthChip && hover == o.hover && active == o.active &&
           deessLevelDb == o.deessLevelDb && deessGainDb == o.deessGainDb && colours == o.colours && size == o.size &&
           scale == o.scale;
}

LayerState SpectrumView::layerState (bool withText) const
{
    LayerState state;
    state.hover = hoverPart;
    state.active = active;
    state.deessLevelDb = deessLevelDb;
    state.deessGainDb = deessGainDb;
    state.colours = colours;
    if (withText)
        state.widthText = handles.width.valueText();
    return state;
}

void SpectrumView::paintSettingsLayer (const LayerKey& key, const LayerState& state)
{
    auto& image = settingsLayer.begin (key.size);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (key.scale));
        paintSettingLayers (g, model, balanceStrip, state);
    }
    settingsLayer.finish();
    shownKey = key;
    layerValid = true;
    ++layerRenders;
}

void SpectrumView::composeArea (juce::Rectangle<int> area, const juce::Image& background)
{
    const juce::Image::BitmapData from (background, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (picture, juce::Image::BitmapData::writeOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        std::memcpy (to.getPixelPointer (area.getX(), y), from.getPixelPointer (area.getX(), y),
                     (std::size_t) (area.getWidth() * to.pixelStride));
}

namespace
{
bool sameLayout (const GraphLayout& a, const GraphLayout& b) noexcept
{
    return a.W == b.W && a.H == b.H && a.strip == b.strip && a.axes.fMax == b.axes.fMax;
}
} // namespace

void SpectrumView::paintOver (juce::Graphics& g, const juce::Image& background, std::uint64_t backgroundVersion,
                              float scale)
{
    model.compute (liveInputs(), emphasis(), deessGainDb);
    const auto& layout = model.layout;
    bool full = ! pictureValid || backgroundVersion != shownBackground || (underlay && ! underlayRevision);
    if (! curvesValid || ! sameLayout (curvesLayout, layout))
    {
        curves.compute (layout, model.inputs.sampleRate, inputSpectrum, midSpectrum, sideSpectrum);
        curvesLayout = layout;
        curvesValid = true;
        full = true;
    }

    if (picture.isNull() || picture.getBounds() != background.getBounds())
    {
        picture = juce::Image (juce::Image::RGB, background.getWidth(), background.getHeight(), false,
                               juce::SoftwareImageType());
        full = true;
    }

    const auto lit = emphasis();
    LayerKey key { model.inputs, lit, hoverPart, active, 0.0f, 0.0f, colours, picture.getBounds(), scale };
    if (isOn (params.deesson))
    {
        key.deessLevelDb = deessLevelDb;
        key.deessGainDb = deessGainDb;
    }
    // While the settings change from paint to paint (a drag), their layers
    // are drawn straight into the picture; once they hold still for a
    // paint, they are kept in a layer of their own.
    bool direct = false;
    if (! keyValid || ! (key == shownKey))
    {
        shownKey = key;
        keyValid = true;
        layerValid = false;
        direct = true;
        full = true;
    }
    else if (! layerValid)
        paintSettingsLayer (key, layerState (true));

    // The parts to compose again, in the picture's pixels, without overlaps.
    juce::RectangleList<int> areas;
    if (full)
        areas.add (picture.getBounds());
    else
        for (const auto& r : staleSpectra)
            areas.add ((r.toFloat() * scale).getSmallestIntegerContainer().getIntersection (picture.getBounds()));
    staleSpectra.clear();
    shownBackground = backgroundVersion;
    pictureValid = true;

    if (! areas.isEmpty())
    {
        for (const auto& area : areas)
            composeArea (area, background);
        {
            juce::Graphics pg (picture);
            pg.reduceClipRegion (areas);
            pg.addTransform (juce::AffineTransform::scale (scale));
            if (underlay && ! underlayRevision) // without a revision it is not in the background
            {
                const juce::Graphics::ScopedSaveState keep (pg);
                pg.reduceClipRegion (layout.graphArea.getSmallestIntegerContainer());
                underlay (pg, layout.plot);
            }
            // The bars lie in the strip, which is one of the areas whenever
            // they change: one rectangle of clip is much cheaper than many.
            const auto strip = (layout.balanceStrip * scale).getSmallestIntegerContainer();
            if (balanceStrip && areas.containsRectangle (strip.getIntersection (picture.getBounds())))
            {
                juce::Graphics sg (picture);
                sg.reduceClipRegion (strip);
                sg.addTransform (juce::AffineTransform::scale (scale));
                paintBalanceBars (sg, model, BalanceSummary (bands), layerState (false));
            }
            else if (balanceStrip)
                paintBalanceBars (pg, model, BalanceSummary (bands), layerState (false));
        }
        spectra.paint (picture, areas, scale, layout, curves, colours, lit.widthLine || lit.widthChip);
        if (direct)
        {
            juce::Graphics lg (picture);
            lg.addTransform (juce::AffineTransform::scale (scale));
            paintSettingLayers (lg, model, balanceStrip, layerState (true));
            ++layerRenders;
        }
        else
        {
            juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);
            for (const auto& area : areas)
                settingsLayer.composeOnto (pixels, area);
        }
    }

    g.setOpacity (1.0f);
    g.drawImageTransformed (picture, juce::AffineTransform::scale ((float)getWidth() / (float)picture.getWidth(),
                                                                   (float)getHeight() / (float)picture.getHeight()));
}

void SpectrumView::resized()
{
    ground.setBounds (getLocalBounds());
    ground.invalidate();
}

} // namespace reverb::ui
