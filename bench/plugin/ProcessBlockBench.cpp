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

void processorBlock (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    const int block = (int) state.range (1);
    const int editors = (int) state.range (2);

    const juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    auto& reverb = dynamic_cast<reverb::ReverbProcessor&> (*processor);
    if (editors > 0)
        reverb.meters.editorOpened (14);
    processor->setRateAndBufferSizeDetails (rate, block);
    processor->prepareToPlay (rate, block);

    const auto source = noise (block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor->processBlock (buffer, midi);
        // The editor's side of the handoffs, so that every block publishes.
        reverb.meters.published.store (0);
        for (auto& ring : reverb.meters.rings)
            ring->ready.store (0);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * block);
}

void bareCore (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    const int block = (int) state.range (1);
    const int editors = (int) state.range (2);

    const quorvane::space::engines::EngineParams params;
    auto core = std::make_unique<quorvane::space::engines::ReverbCore>();
    core->prepare (rate, params);
    std::vector<float> mid ((size_t) block), side ((size_t) block);

    const auto source = noise (block);
    juce::AudioBuffer<float> buffer (2, block);
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        quorvane::space::engines::BlockMeters meters;
        core->process (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getReadPointer (1), block,
                       params, meters, editors > 0 ? mid.data() : nullptr, editors > 0 ? side.data() : nullptr);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * block);
}

// Both paths in one loop, alternating block by block, so that a busy machine
// slows both alike; the counters give the median cost of each per block and
// the processor's own share on top of the core.
void overhead (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const double rate = (double) state.range (0);
    const int block = (int) state.range (1);
    const int editors = (int) state.range (2);

    const juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    auto& reverb = dynamic_cast<reverb::ReverbProcessor&> (*processor);
    if (editors > 0)
        reverb.meters.editorOpened (14);
    processor->setRateAndBufferSizeDetails (rate, block);
    processor->prepareToPlay (rate, block);

    const quorvane::space::engines::EngineParams params;
    auto core = std::make_unique<quorvane::space::engines::ReverbCore>();
    core->prepare (rate, params);
    std::vector<float> mid ((size_t) block), side ((size_t) block);

    const auto source = noise (block);
    juce::AudioBuffer<float> a (2, block), b (2, block);
    juce::MidiBuffer midi;
    std::vector<double> coreTimes, processorTimes;

    for (auto _ : state)
    {
        a.makeCopyOf (source, true);
        b.makeCopyOf (source, true);

        const auto t0 = Clock::now();
        quorvane::space::engines::BlockMeters meters;
        core->process (a.getWritePointer (0), a.getWritePointer (1), a.getReadPointer (1), block, params, meters,
                       editors > 0 ? mid.data() : nullptr, editors > 0 ? side.data() : nullptr);
        const auto t1 = Clock::now();
        processor->processBlock (b, midi);
        const auto t2 = Clock::now();

        reverb.meters.published.store (0);
        for (auto& ring : reverb.meters.rings)
            ring->ready.store (0);
        benchmark::DoNotOptimize (a.getReadPointer (0));
        benchmark::DoNotOptimize (b.getReadPointer (0));
        coreTimes.push_back (std::chrono::duration<double, std::nano> (t1 - t0).count());
        processorTimes.push_back (std::chrono::duration<double, std::nano> (t2 - t1).count());
    }

    const auto median = [] (std::vector<double> v) {
        std::nth_element (v.begin(), v.begin() + (long) v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double c = median (coreTimes), p = median (processorTimes);
    state.counters["core_ns"] = c;
    state.counters["processor_ns"] = p;
    state.counters["overhead_pct"] = 100.0 * (p - c) / c;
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
