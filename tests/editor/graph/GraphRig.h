#pragma once

// The response graph on a real processor: its handles, the three spectrum
// analysers fed from the processor's rings by a test signal, and the view in
// a window on the virtual display.

#include "analysis/SpectrumAnalyser.h"
#include "editor/graph/SpectrumView.h"
#include "editor/shared/GuiRig.h"
#include "editor/shared/ProcessorRig.h"
#include "plugin/ParameterBinding.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace rig
{
// A test signal: a 1 kHz sine at -12 dBFS over noise with a falling
// spectrum at about -30 dBFS, different on the two sides.
class TestSignal
{
public:
    void fill (juce::AudioBuffer<float>& buffer, double sampleRate)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float sine = 0.25f * (float)std::sin (phase);
            phase += 2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
            for (int c = 0; c < 2; ++c)
            {
                // White noise through a leaky integrator: more energy below.
                low[c] = 0.97f * low[c] + 0.03f * (random.nextFloat() * 2.0f - 1.0f);
                buffer.setSample (c, i, sine + 0.6f * low[c] + 0.02f * (random.nextFloat() * 2.0f - 1.0f));
            }
        }
    }

private:
    double phase = 0.0;
    float low[2] = {};
    juce::Random random { 77 };
};

struct Graph
{
    static constexpr double rate = 48000.0;

    Graph()
    {
        for (auto& a : analysers)
            a = reverb::makeSpectrumAnalyser();
        view = std::make_unique<reverb::ui::SpectrumView> (
            reverb::params::fillHandleTable ([this] (const juce::String& id) { return plugin.handle (id); }),
            *analysers[0], *analysers[1], *analysers[2]);
        reverb::params::bind (pointers, plugin.processor->parameters);
    }

    // Runs the processor on the test signal for the given time, pulling the
    // rings into the analysers once per refresh period, as the editor does.
    void play (double seconds)
    {
        auto& p = *plugin.processor;
        if (! prepared)
        {
            p.setPlayConfigDetails (2, 2, rate, block);
            p.prepareToPlay (rate, block);
            p.meters.editorOpened (analysers[0]->snapshotOrder());
            prepared = true;
        }
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        const int blocks = (int)std::ceil (seconds * rate / block);
        for (int b = 0; b < blocks; ++b)
        {
            signal.fill (buffer, rate);
            p.processBlock (buffer, midi);
            sinceRefresh += block;
            if (sinceRefresh >= rate / 30.0)
            {
                sinceRefresh = 0;
                pull();
            }
        }
    }

    bool pull()
    {
        bool any = false;
        for (std::size_t i = 0; i < analysers.size(); ++i)
        {
            reverb::AnalyserRing::Taken info;
            auto& ring = *plugin.processor->meters.rings[i];
            if (ring.take (scratch.data(), info))
                any = analysers[i]->pull (scratch.data(), info.length, info.order, info.newSamples) || any;
            else
                analysers[i]->idle();
        }
        return any;
    }

    // Hands the view the current settings, as the editor's refresh does.
    bool refresh (bool spectraUpdated = true, reverb::ui::SpectrumView::DeessReadout meters = {})
    {
        return view->update (reverb::params::snapshot (pointers), rate, spectraUpdated, meters);
    }

    Plugin plugin;
    std::array<std::unique_ptr<reverb::SpectrumAnalyser>, 3> analysers;
    std::unique_ptr<reverb::ui::SpectrumView> view;
    reverb::params::Pointers pointers;
    std::vector<float> scratch = std::vector<float> (reverb::AnalyserRing::capacity);
    TestSignal signal;
    static constexpr int block = 512;
    bool prepared = false;
    int sinceRefresh = 0;
};

} // namespace rig
