// The response graph painted into a software image, as the editor's 30 Hz
// refresh repaints it: spectra of a test signal with held peaks, filter and
// decay curves, de-esser, bass mono, width, balance strip and the decay
// display underneath. Zoom 2 paints through a scale transform into an image
// of twice the size, as a scaled editor window does.

#include "analysis/SpectrumAnalyser.h"
#include "editor/graph/DecayGlass.h"
#include "editor/graph/SpectraChange.h"
#include "editor/graph/SpectrumView.h"
#include "editor/raster/ColumnSpans.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

struct Scene
{
    Scene()
    {
        for (auto& a : analysers)
            a = reverb::makeSpectrumAnalyser();
        feed();
        glass.setMinSeconds (2.5);
        glass.setCurve (decayCurve());

        view = std::make_unique<reverb::ui::SpectrumView> (reverb::params::HandleTable {}, *analysers[0], *analysers[1],
                                                           *analysers[2]);
        view->underlay = [this] (juce::Graphics& g, juce::Rectangle<float> r) { glass.paint (g, r, 0.65f); };
        view->underlayRevision = [this] { return glass.revision(); };
        auto p = settings();
        for (int i = 0; i < 30; ++i) // let the balance bands follow for a second
            view->update (p, rate, true, { -20.0f, -6.0f });
    }

    static quorvane::space::engines::EngineParams settings()
    {
        quorvane::space::engines::EngineParams p;
        p.mode = 1.0f;
        p.decay = 3.5f;
        p.lpfon = 1.0f;
        p.lpf = 9000.0f;
        p.monoon = 1.0f;
        p.monobass = 140.0f;
        p.deesson = 1.0f;
        p.width = 60.0f;
        return p;
    }

    // Noise with a falling spectrum and a 1 kHz tone, louder every half
    // second, a different mix per ring; the analysers read it as the rings
    // hand it over, 1600 new samples per refresh.
    void feed()
    {
        juce::Random random (5);
        for (std::size_t k = 0; k < analysers.size(); ++k)
        {
            auto& signal = signals[k];
            signal.resize (signalLength);
            float low = 0.0f;
            for (std::size_t i = 0; i < signal.size(); ++i)
            {
                low = 0.97f * low + 0.03f * (random.nextFloat() * 2.0f - 1.0f);
                const float tone =
                    0.25f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double)i / rate);
                const float burst = (i / 24000) % 2 == 0 ? 1.0f : 0.3f;
                signal[i] = (k == 2 ? 0.3f : 1.0f) * burst * (tone + 0.6f * low + 0.1f * (random.nextFloat() - 0.5f));
            }
        }
        for (int pass = 0; pass < 30; ++pass)
            advance();
    }

    // One refresh's new snapshots.
    void advance()
    {
        constexpr int window = reverb::SpectrumAnalyser::capacity;
        if (offset + window > signalLength)
            offset = 0;
        for (std::size_t k = 0; k < analysers.size(); ++k)
            analysers[k]->pull (signals[k].data() + offset, window, 14, 1600);
        offset += 1600;
    }

    // A Hall-like fall of 60 dB in 3.5 s with a grainy tail.
    static reverb::DecayCurve decayCurve()
    {
        reverb::DecayCurve c;
        c.valid = true;
        c.levels.assign (4, -200.0f);
        juce::Random random (9);
        for (int i = 0; i < 900; ++i)
            c.levels.push_back (-60.0f / 700.0f * (float)i + 2.0f * (random.nextFloat() - 0.5f));
        return c;
    }

    std::array<std::unique_ptr<reverb::SpectrumAnalyser>, 3> analysers;
    static constexpr std::size_t signalLength = 48000 * 4;
    std::array<std::vector<float>, 3> signals;
    std::size_t offset = 0;
    reverb::DecayGlass glass;
    std::unique_ptr<reverb::ui::SpectrumView> view;
    bool flip = false;
};

// Made on first use, inside the framework's lifetime (see main).
std::unique_ptr<Scene> theScene;

Scene& scene()
{
    if (theScene == nullptr)
        theScene = std::make_unique<Scene>();
    return *theScene;
}

// What changes between two repaints.
enum class Change
{
    spectra,  // the 30 Hz refresh with new spectra: settings, decay display and ground stay
    settings, // a drag: the curves and the decay display are drawn anew
    ground    // a new mode colour: the ground too
};

// One full repaint of a graph of the given size at the given zoom.
void paintGraph (benchmark::State& state, int width, int height, Change change)
{
    auto& s = scene();
    const auto zoom = (float)state.range (0);
    s.view->setBounds (0, 0, width, height);
    juce::Image image (juce::Image::ARGB, (int)(width * zoom), (int)(height * zoom), true, juce::SoftwareImageType());
    auto other = reverb::ui::plainScheme();
    other[0] = juce::Colour (0xFF5EC8FF);
    auto p = Scene::settings();
    bool& flip = s.flip; // kept across runs, so that every run changes what it says
    double shown = 0.0;
    for (auto _ : state)
    {
        flip = ! flip;
        if (change == Change::ground)
            s.view->setGroundColours (flip ? other : reverb::ui::plainScheme());
        if (change != Change::spectra)
        {
            p.lowcut = flip ? 151.0f : 150.0f;
            s.glass.colours[2] = flip ? other[0] : reverb::ui::plainScheme()[2];
        }
        // New spectra, as at every refresh: the view repaints what they changed.
        s.advance();
        s.view->update (p, rate, true, { -20.0f, -6.0f });
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (zoom));
        if (change == Change::spectra)
        {
            // The window repaints only what the view asked for, as the peer does.
            const auto areas = s.view->staleAreas();
            for (const auto& r : areas)
                shown += (double)r.getWidth() * r.getHeight() * zoom * zoom;
            g.reduceClipRegion (areas);
        }
        s.view->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
    state.SetLabel ("zoom " + std::to_string ((int)zoom));
    // The pixels of the window that a refresh repaints.
    if (change == Change::spectra)
        state.counters["repainted px"] = benchmark::Counter (shown / (double)state.iterations());
}

// The graph as the editor holds it at its design widths 1280 and 1700
// (1010 x 480 and 1430 x 480), and a graph of 1280 x 600 on its own.
void InEditor1280 (benchmark::State& state) { paintGraph (state, 1010, 480, Change::spectra); }
void InEditor1280AfterEdit (benchmark::State& state) { paintGraph (state, 1010, 480, Change::settings); }
void InEditor1280NewGround (benchmark::State& state) { paintGraph (state, 1010, 480, Change::ground); }
void InEditor1700 (benchmark::State& state) { paintGraph (state, 1430, 480, Change::spectra); }
void InEditor1700AfterEdit (benchmark::State& state) { paintGraph (state, 1430, 480, Change::settings); }
void Graph1280x600 (benchmark::State& state) { paintGraph (state, 1280, 600, Change::spectra); }
void Graph1280x600AfterEdit (benchmark::State& state) { paintGraph (state, 1280, 600, Change::settings); }

// The parts of a paint that are not drawing.
void GraphModelCompute (benchmark::State& state)
{
    reverb::ui::GraphModel model;
    reverb::ui::GraphInputs in;
    in.width = 1280;
    in.height = 600;
    in.params = Scene::settings();
    bool flip = false;
    for (auto _ : state)
    {
        in.params.lowcut = (flip = ! flip) ? 151.0f : 150.0f; // new settings: no curve is kept
        model.compute (in, {}, -6.0f);
        benchmark::DoNotOptimize (model.response.data());
    }
}

void SpectrumCurvesCompute (benchmark::State& state)
{
    auto& s = scene();
    reverb::ui::SpectrumCurves curves;
    const reverb::ui::GraphLayout layout (1280, 600, true, rate);
    for (auto _ : state)
    {
        curves.compute (layout, rate, *s.analysers[0], *s.analysers[1], *s.analysers[2]);
        benchmark::DoNotOptimize (curves.wet.average.data());
    }
}
// What one refresh's new spectra change in the editor's graph (1010 x 480):
// the rows each moved piece of a line swept and the rectangles around them,
// for consecutive refreshes of the test signal.
void SpectraChangeBetween (benchmark::State& state)
{
    auto& s = scene();
    const reverb::ui::GraphLayout layout (1010, 480, true, rate);
    std::vector<reverb::ui::SpectrumCurves> refreshes (8);
    for (auto& curves : refreshes)
    {
        s.advance();
        curves.compute (layout, rate, *s.analysers[0], *s.analysers[1], *s.analysers[2]);
    }
    reverb::ui::SpectraChange change;
    std::vector<juce::Rectangle<int>> redraw, shown;
    std::size_t i = 0;
    for (auto _ : state)
    {
        change.between (refreshes[i], refreshes[(i + 1) % refreshes.size()], layout, redraw, shown);
        i = (i + 1) % refreshes.size();
        benchmark::DoNotOptimize (shown.data());
    }
}

// The layers of spans that one refresh's changes give the editor's graph
// (1010 x 480) at zoom 1 and 2, from the areas the view draws again below
// the balance strip.
void ColumnSpansBuild (benchmark::State& state)
{
    auto& s = scene();
    const auto zoom = (float)state.range (0);
    const reverb::ui::GraphLayout layout (1010, 480, true, rate);
    const juce::Rectangle<int> picture (0, 0, (int)(1010 * zoom), (int)(480 * zoom));
    const int stripBottom = (layout.balanceStrip * zoom).getSmallestIntegerContainer().getBottom();
    std::vector<reverb::ui::SpectrumCurves> refreshes (9);
    std::vector<std::vector<juce::Rectangle<int>>> frames (refreshes.size() - 1);
    for (auto& curves : refreshes)
    {
        s.advance();
        curves.compute (layout, rate, *s.analysers[0], *s.analysers[1], *s.analysers[2]);
    }
    reverb::ui::SpectraChange change;
    std::vector<juce::Rectangle<int>> redraw, shown;
    double areas = 0.0;
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        change.between (refreshes[i], refreshes[i + 1], layout, redraw, shown);
        for (const auto& r : redraw)
        {
            const auto area = (r.toFloat() * zoom).getSmallestIntegerContainer().getIntersection (picture);
            if (area.getBottom() > stripBottom)
                frames[i].push_back (area.withTop (std::max (area.getY(), stripBottom)));
        }
        areas += (double)frames[i].size();
    }
    reverb::ui::ColumnSpans spans;
    std::size_t i = 0;
    double layers = 0.0;
    for (auto _ : state)
    {
        spans.build (frames[i], picture);
        i = (i + 1) % frames.size();
        layers += spans.layerCount();
        benchmark::DoNotOptimize (spans.layer (0).pieces.data());
    }
    state.SetLabel ("zoom " + std::to_string ((int)zoom));
    state.counters["areas"] = benchmark::Counter (areas / (double)frames.size());
    state.counters["layers"] = benchmark::Counter (layers / (double)state.iterations());
}

// What the framework spends on the picture of the graph itself: one copy of
// an opaque image of the graph's size (ARGB or RGB) into the window's ARGB
// back buffer.
void PictureBlit (benchmark::State& state)
{
    const auto format = state.range (0) == 0 ? juce::Image::ARGB : juce::Image::RGB;
    juce::Image picture (format, 1010, 480, true, juce::SoftwareImageType());
    picture.clear (picture.getBounds(), juce::Colours::darkgrey);
    juce::Image window (juce::Image::ARGB, 1010, 480, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (window);
        g.drawImageAt (picture, 0, 0);
        benchmark::DoNotOptimize (window.getPixelAt (10, 10));
    }
    state.SetLabel (state.range (0) == 0 ? "ARGB" : "RGB");
}
} // namespace

BENCHMARK (PictureBlit)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (InEditor1280)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (InEditor1280AfterEdit)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (InEditor1280NewGround)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (InEditor1700)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (InEditor1700AfterEdit)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (Graph1280x600)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (Graph1280x600AfterEdit)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (GraphModelCompute)->Unit (benchmark::kMicrosecond);
BENCHMARK (SpectrumCurvesCompute)->Unit (benchmark::kMicrosecond);
BENCHMARK (SpectraChangeBetween)->Unit (benchmark::kMicrosecond);
BENCHMARK (ColumnSpansBuild)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

// The scene's widgets and images go before the framework shuts down.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theScene.reset();
    return 0;
}
