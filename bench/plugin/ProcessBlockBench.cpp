// The processor's processBlock against the bare reverb core on the same
// audio: the difference is the processor's own overhead (snapshot, chunking,
// meters, rings, load measurement).
#include "plugin/ParameterBinding.h"
#include "plugin/ReverbProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
juce::AudioBuffer<float> noise (int samples)
{
    juce::AudioBuffer<float> b (2, samples);
    juce::Random random (3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, (random.nextFloat() - 0.5f) * 0.5f);
    return b;
}

namespace engines = quorvane::space::engines;

// The arguments of every case: rate, block size, and whether an editor is open.
struct Case
{
    explicit Case (const benchmark::State& state)
        : rate ((double)state.range (0)), block ((int)state.range (1)), editors ((int)state.range (2))
    {}

    double rate;
    int block;
    int editors;
};

// The processor, prepared as a host would; an open editor makes it fill the meter rings.
struct PreparedProcessor
{
    explicit PreparedProcessor (const Case& c)
        : processor (createPluginFilter()), reverb (dynamic_cast<reverb::ReverbProcessor&> (*processor))
    {
        if (c.editors > 0)
            reverb.meters.editorOpened (14);
        processor->setRateAndBufferSizeDetails (c.rate, c.block);
        processor->prepareToPlay (c.rate, c.block);
    }

    void process (juce::AudioBuffer<float>& buffer) { processor->processBlock (buffer, midi); }

    // The editor's side of the handoffs, so that every block publishes.
    void takeHandoffs()
    {
        reverb.meters.published.store (0);
        for (auto& ring : reverb.meters.rings)
            ring->ready.store (0);
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<juce::AudioProcessor> processor;
    reverb::ReverbProcessor& reverb;
    juce::MidiBuffer midi;
};

// The bare core on default settings; with an editor open it writes the
// mid and side signals the editor would read.
struct PreparedCore
{
    explicit PreparedCore (const Case& c)
        : core (std::make_unique<engines::ReverbCore>()), mid ((size_t)c.block), side ((size_t)c.block),
          metersRead (c.editors > 0)
    {
        core->prepare (c.rate, params);
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        engines::BlockMeters meters;
        core->process (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getReadPointer (1),
                       buffer.getNumSamples(), params, meters, metersRead ? mid.data() : nullptr,
                       metersRead ? side.data() : nullptr);
    }

    const engines::EngineParams params;
    std::unique_ptr<engines::ReverbCore> core;
    std::vector<float> mid, side;
    bool metersRead;
};

void processorBlock (benchmark::State& state)
{
    const Case c (state);
    PreparedProcessor processor (c);

    const auto source = noise (c.block);
    juce::AudioBuffer<float> buffer (2, c.block);
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor.process (buffer);
        processor.takeHandoffs();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * c.block);
}

void bareCore (benchmark::State& state)
{
    const Case c (state);
    PreparedCore core (c);

    const auto source = noise (c.block);
    juce::AudioBuffer<float> buffer (2, c.block);
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        core.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * c.block);
}

// Both paths in one loop, alternating block by block, so that a busy machine
// slows both alike; the counters give the median cost of each per block and
// the processor's own share on top of the core.
void overhead (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const Case c (state);
    PreparedProcessor processor (c);
    PreparedCore core (c);

    const auto source = noise (c.block);
    juce::AudioBuffer<float> a (2, c.block), b (2, c.block);
    std::vector<double> coreTimes, processorTimes;

    for (auto _ : state)
    {
        a.makeCopyOf (source, true);
        b.makeCopyOf (source, true);

        const auto t0 = Clock::now();
        core.process (a);
        const auto t1 = Clock::now();
        processor.process (b);
        const auto t2 = Clock::now();

        processor.takeHandoffs();
        benchmark::DoNotOptimize (a.getReadPointer (0));
        benchmark::DoNotOptimize (b.getReadPointer (0));
        coreTimes.push_back (std::chrono::duration<double, std::nano> (t1 - t0).count());
        processorTimes.push_back (std::chrono::duration<double, std::nano> (t2 - t1).count());
    }

    const auto median = [] (std::vector<double> v) {
        std::nth_element (v.begin(), v.begin() + (long)v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double coreNs = median (coreTimes), processorNs = median (processorTimes);
    state.counters["core_ns"] = coreNs;
    state.counters["processor_ns"] = processorNs;
    state.counters["overhead_pct"] = 100.0 * (processorNs - coreNs) / coreNs;
}

void cases (benchmark::internal::Benchmark* b)
{
    for (int rate : { 44100, 48000 })
        for (int block : { 32, 64, 128, 256, 512, 1024, 2048 })
            for (int editors : { 0, 1 })
                b->Args ({ rate, block, editors });
    b->ArgNames ({ "rate", "block", "editors" });
}
} // namespace

BENCHMARK (bareCore)->Apply (cases);
BENCHMARK (processorBlock)->Apply (cases);
BENCHMARK (overhead)->Apply (cases);
