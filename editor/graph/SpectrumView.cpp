#include "editor/graph/SpectrumView.h"

#include "analysis/SpectrumAnalyser.h"
#include "editor/graph/GraphGround.h"
#include "editor/shared/TooltipTable.h"

#include <cstring>

#if JUCE_INTEL
 #include <emmintrin.h>
#endif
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

// A span's piece of a row is a few dozen bytes, thousands of them a frame:
// copied sixteen bytes at a time in place, the last sixteen overlapping the
// end, it costs less than a call to the library's copy (which a plain loop
// of words would become).
inline void copyBytes (juce::uint8* __restrict out, const juce::uint8* __restrict in, int bytes) noexcept
{
   #if JUCE_INTEL
    if (bytes >= 16)
    {
        for (int i = 0; i + 16 < bytes; i += 16)
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i),
                              _mm_loadu_si128 (reinterpret_cast<const __m128i*> (in + i)));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + bytes - 16),
                          _mm_loadu_si128 (reinterpret_cast<const __m128i*> (in + bytes - 16)));
        return;
    }
   #endif
    // Fixed sizes, which the compiler copies in place.
    const auto overlapping = [&] (auto word) {
        constexpr int size = (int)sizeof (word);
        std::memcpy (&word, in, size);
        std::memcpy (out, &word, size);
        std::memcpy (&word, in + bytes - size, size);
        std::memcpy (out + bytes - size, &word, size);
    };
    if (bytes >= 8)
        overlapping (std::uint64_t {});
    else if (bytes >= 4)
        overlapping (std::uint32_t {});
    else
        for (int i = 0; i < bytes; ++i)
            out[i] = in[i];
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

const juce::Image* SpectrumView::Ground::currentPicture (float scale) const
{
    const bool withTop = view.underlay && view.underlayRevision;
    return buffer.current (scale, getLocalBounds(), withTop, withTop ? view.underlayRevision() : 0);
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

    // The bands follow the spectra slowly; once they hold still they stay
    // so until the spectra change, and the strip's bars with them.
    const std::array<std::uint64_t, 2> stripRevisions { midSpectrum.revision(), inputSpectrum.revision() };
    const bool stripStill = ! bandsMoved && stripRevisions == bandsFollowed && stripColour == colours[0];
    if (balanceStrip && spectraUpdated && sampleRate > 0.0 && ! stripStill)
    {
        bandsMoved = bands.follow (midSpectrum, inputSpectrum, sampleRate);
        bandsFollowed = stripRevisions;
    }

    if (changed || meterChanged)
        repaint();
    bool shown = changed || meterChanged;
    if (spectraUpdated)
    {
        shown = followSpectra() || shown;
        if (! stripStill || ! barsValid)
            shown = followStrip() || shown;
        showStale();
    }
    return shown;
}

GraphLayout SpectrumView::currentLayout() const
{
    return GraphLayout (getWidth(), getHeight(), balanceStrip, viewSampleRate (sampleRate));
}

namespace
{
bool sameLayout (const GraphLayout& a, const GraphLayout& b) noexcept
{
    return a.W == b.W && a.H == b.H && a.strip == b.strip && a.axes.fMax == b.axes.fMax;
}
} // namespace

void SpectrumView::repaintStale (juce::Rectangle<int> area)
{
    area = area.getIntersection (getLocalBounds());
    if (area.isEmpty())
        return;
    toRedraw.push_back (area);
    toShow.add (area);
}

bool SpectrumView::followSpectra()
{
    const auto layout = currentLayout();
    const std::array<std::uint64_t, 3> revisions { inputSpectrum.revision(), midSpectrum.revision(),
                                                   sideSpectrum.revision() };
    const bool sameGeometry = curvesValid && sameLayout (curvesLayout, layout);
    if (sameGeometry && revisions == spectraRevisions)
        return false; // the analysers hold what the curves show
    spectraRevisions = revisions;

    std::swap (curves, previousCurves);
    curves.compute (layout, viewSampleRate (sampleRate), inputSpectrum, midSpectrum, sideSpectrum);
    curvesLayout = layout;
    curvesValid = true;
    if (! sameGeometry)
    {
        repaint();
        return true;
    }

    change.between (previousCurves, curves, layout, changedAreas, shownAreas);
    const auto bounds = getLocalBounds();
    for (const auto& area : changedAreas)
        toRedraw.push_back (area.getIntersection (bounds));
    for (const auto& area : shownAreas)
        toShow.add (area.getIntersection (bounds));
    return ! changedAreas.empty();
}

bool SpectrumView::followStrip()
{
    if (! balanceStrip)
        return false;
    const auto layout = currentLayout();
    balanceBars (layout, BalanceSummary (bands), colours[0], bars);
    stripColour = colours[0];
    barsValid = true;
    if (bars == barsShown)
        return false;

    const auto strip = layout.balanceStrip.getSmallestIntegerContainer();
    if (bars.content != barsShown.content || bars.colours.size() != barsShown.colours.size())
    {
        repaintStale (strip);
        return true;
    }
    changedBarRuns (bars, barsShown, strip, SpectraChange::rectangleCost, changedAreas);
    for (const auto& area : changedAreas)
        repaintStale (area);
    return true;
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

void SpectrumView::composeSpans (juce::Image::BitmapData& to, const juce::Image::BitmapData& from,
                                 const ColumnSpans::Layer& layer)
{
    // Along the rows, each row's neighbouring columns in one copy: the
    // spans are a few columns wide, and going down them would load each
    // row's cache line of both images again for every span.
    const auto area = layer.bounds.getIntersection ({ to.width, to.height });
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto* out = to.getLinePointer (y);
        const auto* in = from.getLinePointer (y);
        for (auto* piece = layer.rowBegin (y); piece != layer.rowEnd (y); ++piece)
        {
            const int x0 = std::max (0, piece->x0), x1 = std::min (piece->x1, to.width);
            if (x1 > x0)
                copyBytes (out + x0 * to.pixelStride, in + x0 * to.pixelStride, (x1 - x0) * to.pixelStride);
        }
    }
}

SpectrumView::LayerKey SpectrumView::layerKey (float scale) const
{
    LayerKey key { model.inputs, emphasis(), hoverPart, active, 0.0f, 0.0f, colours, picture.getBounds(), scale };
    if (isOn (params.deesson))
    {
        key.deessLevelDb = deessLevelDb;
        key.deessGainDb = deessGainDb;
    }
    return key;
}

bool SpectrumView::onlyStale (const juce::Image& background, std::uint64_t backgroundVersion, float scale) const
{
    return pictureValid && backgroundVersion == shownBackground && ! (underlay && ! underlayRevision) && curvesValid
           && sameLayout (curvesLayout, model.layout) && ! picture.isNull()
           && picture.getBounds() == background.getBounds() && keyValid && layerKey (scale) == shownKey;
}

bool SpectrumView::prepare (const juce::Image& background, std::uint64_t backgroundVersion, float scale, bool& direct)
{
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

    const auto key = layerKey (scale);
    // While the settings change from paint to paint (a drag), their layers
    // are drawn straight into the picture; once they hold still for a
    // paint, they are kept in a layer of their own.
    direct = false;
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

    shownBackground = backgroundVersion;
    shownScale = scale;
    pictureValid = true;
    return ! full;
}

void SpectrumView::paintOver (juce::Graphics& g, const juce::Image& background, std::uint64_t backgroundVersion,
                              float scale)
{
    model.compute (liveInputs(), emphasis(), deessGainDb);
    bool direct = false;
    if (! prepare (background, backgroundVersion, scale, direct))
    {
        toRedraw.clear();
        toShow.clear();
        const auto lit = emphasis();
        paintWhole (model.layout, background, scale, lit.widthLine || lit.widthChip, direct);
        if (presenter != nullptr)
            uncopied = picture.getBounds();
        drawPicture (g, {}, scale);
        return;
    }
    const auto shown = composeStale (background, scale);
    if (presenter != nullptr)
    {
        for (const auto* areas : { &rectAreas, &spanAreas })
            for (const auto& area : *areas)
                uncopied.add (area);
        // Many small pieces cost more to keep apart than to copy.
        if (uncopied.getNumRectangles() > 32)
            uncopied = uncopied.getBounds();
    }
    drawPicture (g, shown, scale);
}

bool SpectrumView::presentStale()
{
    const auto* background = ground.currentPicture (shownScale);
    if (presenter == nullptr || background == nullptr)
        return false;
    model.compute (liveInputs(), emphasis(), deessGainDb);
    if (! onlyStale (*background, ground.version(), shownScale) || ! presenter->ready (*this, picture, shownScale))
        return false;
    bool direct = false;
    prepare (*background, ground.version(), shownScale, direct);
    const auto shown = composeStale (*background, shownScale);
    copyChanges();
    juce::RectangleList<int> pixels;
    for (const auto& r : shown)
        pixels.add ((r.toFloat() * shownScale).getSmallestIntegerContainer().getIntersection (picture.getBounds()));
    presenter->show (pixels);
    return true;
}

void SpectrumView::copyChanges()
{
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    for (const auto& area : rectAreas)
        uncopied.add (area);
    for (const auto& area : uncopied)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            presenter->copy (pixels, y, area.getX(), area.getRight());
    uncopied.clear();
    // Only the rows of each column that the spans hold changed.
    for (int k = 0; k < spans.layerCount(); ++k)
    {
        const auto& layer = spans.layer (k);
        const auto area = layer.bounds.getIntersection (picture.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (auto* piece = layer.rowBegin (y); piece != layer.rowEnd (y); ++piece)
                presenter->copy (pixels, y, std::max (0, piece->x0), std::min (piece->x1, pixels.width));
    }
}

void SpectrumView::showStale()
{
    if (toShow.isEmpty() || presentStale())
        return;
    for (const auto& area : toShow)
        repaint (area);
}

juce::RectangleList<int> SpectrumView::composeStale (const juce::Image& background, float scale)
{
    const auto& layout = model.layout;
    const auto lit = emphasis();
    const bool widthLit = lit.widthLine || lit.widthChip;
    // What new spectra left out of date, in the picture's pixels. Where the
    // balance strip's bars are, whole rectangles are made again one after
    // the other (they may overlap); below it, the rows of each column that
    // changed, in layers of disjoint spans.
    const auto strip = (layout.balanceStrip * scale).getSmallestIntegerContainer();
    const int stripBottom = balanceStrip ? strip.getBottom() : 0;
    const bool spectraDrawn = spectra.begin (picture, scale, layout, curves, colours, widthLit);
    rectAreas.clear();
    spanAreas.clear();
    for (const auto& r : toRedraw)
    {
        const auto area = (r.toFloat() * scale).getSmallestIntegerContainer().getIntersection (picture.getBounds());
        if (area.getY() < stripBottom)
            rectAreas.push_back (area.withBottom (std::min (area.getBottom(), stripBottom)));
        if (area.getBottom() > stripBottom)
            spanAreas.push_back (area.withTop (std::max (area.getY(), stripBottom)));
    }
    {
        juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);
        for (const auto& area : rectAreas)
        {
            if (area.isEmpty())
                continue;
            composeArea (area, background);
            if (balanceStrip && area.intersects (strip))
            {
                // At a whole scale every bar is whole pixels: blended straight in.
                if (const int whole = juce::roundToInt (scale); (float)whole == scale)
                    blendBalanceBars (pixels, area, layout, bars, whole);
                else
                {
                    juce::Graphics sg (picture);
                    sg.reduceClipRegion (area.getIntersection (strip));
                    sg.addTransform (juce::AffineTransform::scale (scale));
                    paintBalanceBars (sg, layout, bars);
                }
                barsShown = bars;
            }
            if (spectraDrawn)
                spectra.paint (pixels, area);
            settingsLayer.composeOnto (pixels, area);
        }
        spans.build (spanAreas, picture.getBounds());
        juce::Rectangle<int> columns;
        for (int k = 0; k < spans.layerCount(); ++k)
            columns = columns.isEmpty() ? spans.layer (k).bounds : columns.getUnion (spans.layer (k).bounds);
        if (spectraDrawn && ! columns.isEmpty())
            spectra.cutColumns (columns.getX(), columns.getRight());
        const juce::Image::BitmapData groundPixels (background, juce::Image::BitmapData::readOnly);
        for (int k = 0; k < spans.layerCount(); ++k)
        {
            const auto& layer = spans.layer (k);
            composeSpans (pixels, groundPixels, layer);
            if (spectraDrawn)
                spectra.paint (pixels, layer);
            settingsLayer.composeOnto (pixels, layer);
        }
    }
    auto shown = toShow;
    toRedraw.clear();
    toShow.clear();
    return shown;
}

void SpectrumView::paintWhole (const GraphLayout& layout, const juce::Image& background, float scale, bool widthLit,
                               bool direct)
{
    const auto whole = picture.getBounds();
    composeArea (whole, background);
    {
        juce::Graphics pg (picture);
        pg.addTransform (juce::AffineTransform::scale (scale));
        if (underlay && ! underlayRevision) // without a revision it is not in the background
        {
            const juce::Graphics::ScopedSaveState keep (pg);
            pg.reduceClipRegion (layout.graphArea.getSmallestIntegerContainer());
            underlay (pg, layout.plot);
        }
        if (balanceStrip)
        {
            balanceBars (layout, BalanceSummary (bands), colours[0], bars);
            paintBalanceBars (pg, layout, bars);
            barsShown = bars;
        }
    }
    juce::RectangleList<int> all (whole);
    spectra.paint (picture, all, scale, layout, curves, colours, widthLit);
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
        settingsLayer.composeOnto (pixels, whole);
    }
}

void SpectrumView::drawPicture (juce::Graphics& g, const juce::RectangleList<int>& areas, float scale)
{
    const auto toView = juce::AffineTransform::scale ((float)getWidth() / (float)picture.getWidth(),
                                                      (float)getHeight() / (float)picture.getHeight());
    g.setOpacity (1.0f);

    // The framework draws an image through a mask as large as the image,
    // whatever the clip: when the clip holds nothing but the areas asked
    // for, each is drawn as an image of its own size.
    bool alone = ! areas.isEmpty();
    if (alone)
    {
        juce::RectangleList<int> rest (g.getClipBounds());
        rest.subtract (areas);
        for (const auto& r : rest)
            alone = alone && ! g.clipRegionIntersects (r);
    }
    if (! alone)
    {
        g.drawImageTransformed (picture, toView);
        return;
    }
    for (const auto& r : areas)
    {
        const auto area = (r.toFloat() * scale).getSmallestIntegerContainer().getIntersection (picture.getBounds());
        if (! area.isEmpty() && g.clipRegionIntersects (r))
            g.drawImageTransformed (picture.getClippedImage (area),
                                    juce::AffineTransform::translation ((float)area.getX(), (float)area.getY())
                                        .followedBy (toView));
    }
}

void SpectrumView::resized()
{
    ground.setBounds (getLocalBounds());
    ground.invalidate();
}

} // namespace reverb::ui
