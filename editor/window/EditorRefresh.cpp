// The editor's 30 Hz refresh: meters, spectra, graph, faders, footer, header,
// colours and the decay display follow the processor.

#include "appkit/Look.h"
#include "appkit/StandaloneHolder.h"
#include "appkit/StandaloneInputs.h"
#include "editor/shared/ModeColours.h"
#include "editor/window/ReverbEditor.h"
#include "plugin/ParameterLayout.h"
#include "plugin/ReverbProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace reverb
{
namespace
{
namespace palette = ui::palette;

double seconds() { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }

bool sameParams (const quorvane::space::engines::EngineParams& a, const quorvane::space::engines::EngineParams& b)
{
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}
} // namespace

juce::Colour ReverbEditor::modeColour (int mode) { return ui::modeColour (mode); }

// A frame of the window: a refresh when the last is a period old, less a
// margin for the frames' own jitter.
void ReverbEditor::onFrame()
{
    workspace->frame();
    if (! refreshRunning)
        return;
    const double now = seconds();
    if (now - lastTick < refreshPeriod - 0.006)
        return;
    lastTick = now;
    tick();
}

void ReverbEditor::tick()
{
    sizeTick();
    auto* peer = getPeer();
    windowVisibility.follow (peer != nullptr ? peer->getNativeHandle() : nullptr);
    if (windowVisibility.isShown())
        refresh (false, 0.0);
}

// Back in view: what waited in the rings is old, and the analysers take the
// next snapshots as they are rather than blending them into what they held.
void ReverbEditor::resumeRefresh()
{
    for (auto& analyser : analysers)
        analyser->restart();
    refresh (true, 0.0);
    refreshRunning = true;
    tooltips.shown();
}

bool ReverbEditor::settingsMoved()
{
    const bool values = settingsWatch.moved();
    const int generation = workspace->generation.load();
    const bool mixLock = workspace->mixLockEffective();
    const bool moved = values || generation != polledGeneration || mixLock != polledMixLock;
    polledGeneration = generation;
    polledMixLock = mixLock;
    return moved;
}

// The ring's side of a pull: a waiting snapshot goes to the analyser and the
// ring is handed back to the audio thread before the analysis runs; without
// one the analyser takes its idle step. A silent one is not copied.
bool ReverbEditor::pullRing (AnalyserRing& ring, SpectrumAnalyser& analyser) noexcept
{
    if (ring.ready.load (std::memory_order_acquire) == 0)
    {
        analyser.idle();
        return true;
    }
    if (ring.snapshotSilent != 0)
        analyser.takeSilence (ring.snapshotLength);
    else
        analyser.takeSnapshot (ring.snapshotSamples, ring.snapshotLength);
    const int order = ring.snapshotOrder;
    const int fresh = ring.newSamples;
    ring.ready.store (0, std::memory_order_release);
    return analyser.analyseSnapshot (order, fresh);
}

void ReverbEditor::refresh (bool firstCall, double dt)
{
    const double now = seconds();
    if (dt <= 0.0)
        dt = lastRefresh > 0.0 ? std::min (now - lastRefresh, 0.2) : 1.0 / 30.0;
    lastRefresh = now;

    auto& meters = processor.meters;
    MeterFrame frame;
    const bool arrived = meters.takeFrame (frame);

    bool spectraUpdated = false;
    for (size_t i = 0; i < analysers.size(); ++i)
    {
        auto& ring = *meters.rings[i];
        if (firstCall)
        {
            // A snapshot that waited while no editor was open is stale.
            AnalyserRing::Taken taken;
            ring.take (scratch.data(), taken);
        }
        else
            spectraUpdated = pullRing (ring, *analysers[i]) || spectraUpdated;
    }
    if (firstCall)
        return;

    const auto available = [] (const std::function<bool()>& check) { return check && check(); };
    mixColumn.setFlags (available (workspace->mixLockAvailable), workspace->mixLock.load(),
                        available (workspace->wetOnlyAvailable), workspace->wetOnly.load());
    mixColumn.updateMeters (arrived ? &frame : nullptr, dt);

    if (arrived)
    {
        deessLevelDb = frame.deessLevelDb;
        deessReductionDb = frame.deessGainDb < deessReductionDb ? frame.deessGainDb
                                                                : std::min (deessReductionDb + 40.0f * (float)dt, 0.0f);
    }

    auto graph = params::snapshot (pointers);
    if (workspace->wetOnlyEffective.load())
        graph.mix = 100.0f;
    spectrum.update (graph, meters.sampleRate.load(), spectraUpdated, { deessLevelDb, deessReductionDb });

    // The faders' texts and the header's modified mark are the dearest
    // polls: they follow only what moved.
    const bool moved = settingsMoved();
    modeBar.tick();
    onModeChanged();
    if (moved)
        for (auto* fader : { &decayFader, &preFader, &toneFader, &bassFader })
            fader->refresh();
    footer.syncControls();
    footer.followLoad (processor.dspLoad.get (processor.dspLoad.smoothedTotal));

    juce::String loopName;
    {
        const juce::SpinLock::ScopedLockType lock (processor.loopPlayer.lock);
        loopName = processor.loopPlayer.name;
    }
    footer.setLoopState (! processor.loopFiles.files().isEmpty(), processor.loopPlayer.active.load() && audioRuns(),
                         loopName);

    const bool bypassed = bypassHandle.normalised() >= 0.5f;
    if (bypassed != power.on)
    {
        power.on = bypassed;
        power.repaint();
    }

    if (isStandalone())
    {
        const auto label = quorvane::appkit::standalone_inputs_held::StandaloneInputs::buttonLabel();
        if (label != inputButton.label)
        {
            inputButton.label = label;
            header.product.setSlot (1, &powerRun, std::max (0, powerRunWidth()));
            powerRun.resized();
            inputButton.repaint();
        }
    }

    if (stamp.isNewerShown() != stampNewerShown)
        placeStamp();

    syncFullScreenIcon();
    if (moved)
        header.poll();
    applyColours();
    refreshDecayCurve();

    if (decayGlass.tick (dt))
        spectrum.repaint();
}

// A new curve only when what it depends on changed: the probe's data never
// changes once ready, so equal settings give an equal curve.
void ReverbEditor::refreshDecayCurve()
{
    if (! processor.decayProbe.isReady())
        return;

    const auto p = params::snapshot (pointers);
    const double rate = processor.meters.sampleRate.load();
    const bool coloursChanged = decayGlass.colours != schemeShown;
    if (curveShown && ! coloursChanged && rate == curveRate && sameParams (p, curveParams))
        return;

    decayGlass.colours = schemeShown;
    if (! curveShown || rate != curveRate || ! sameParams (p, curveParams))
        decayGlass.setCurve (processor.decayProbe.curveFor (p, rate));
    curveParams = p;
    curveRate = rate;
    curveShown = true;
    spectrum.repaint();
}

void ReverbEditor::onModeChanged()
{
    const int mode = currentMode();
    if (mode == shownMode)
        return;
    shownMode = mode;
    decayFader.rebind (handle (params::modeDecays[(size_t)mode].id));
    toneFader.rebind (handle (params::modeTones[(size_t)mode].id));
}

int ReverbEditor::currentMode() const
{
    const auto* value = processor.parameters.getRawParameterValue ("mode");
    return value != nullptr ? params::modeIndex (value->load()) : 0;
}

void ReverbEditor::applyColours()
{
    const int mode = std::clamp ((int)std::round (params::snapshot (pointers).mode), 0, 3);
    const bool colourful = settingFlag ("colourfulModes", true);
    const auto accent = colourful ? modeColour (mode) : palette::warn;
    // The bar repaints its mark and cells on every accent it is given.
    if (accent != shownAccent)
    {
        shownAccent = accent;
        header.product.setAccent (accent);
    }

    auto& config = badge.getConfig();
    config.markFirstColour = palette::markLilac;
    config.markSecondColour = accent;
    config.markHoverColour = accent.brighter (0.3f);

    const auto c = modeColour (mode);
    const Scheme scheme =
        colourful ? Scheme { c, ui::brightened (c, 0.35), ui::brightened (c, 0.15), ui::brightened (c, 0.15),
                             ui::brightened (c, 0.15) }
                  : Scheme { palette::accent, palette::accentLight, palette::cyan, palette::pink, palette::green };

    if (! schemeStarted)
    {
        schemeTo = schemeFrom = schemeShown = scheme;
        schemeStarted = true;
        schemeProgress = 1.0f;
        spectrum.setGroundColours (scheme);
        applyScheme (scheme);
        return;
    }

    if (scheme != schemeTo)
    {
        schemeProgress = 0.0f;
        schemeFrom = schemeShown;
        schemeTo = scheme;
        spectrum.setGroundColours (scheme);
    }

    if (schemeProgress < 1.0f)
    {
        schemeProgress = std::min (schemeProgress + 2.0f / 9.0f, 1.0f);
        const float p = schemeProgress;
        const float t = p * p * (3.0f - 2.0f * p);
        for (size_t i = 0; i < schemeShown.size(); ++i)
            schemeShown[i] = schemeFrom[i].interpolatedWith (schemeTo[i], t);
        applyScheme (schemeShown);
    }
}

void ReverbEditor::applyScheme (const Scheme& c)
{
    spectrum.setColours (c);
    mixColumn.setScheme (c);
    for (auto* fader : { &decayFader, &preFader, &toneFader, &bassFader })
        fader->setAccent (c[0]);
    modeBar.setColourful (settingFlag ("colourfulModes", true));

    for (auto& control : controls)
    {
        const auto colour = control.altColour ? c[4] : c[0];
        if (control.pot->colour != colour)
        {
            control.pot->colour = colour;
            control.pot->repaint();
        }
    }
}
} // namespace reverb
