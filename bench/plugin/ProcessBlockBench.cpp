// The processor's processBlock against the bare reverb core on the same
// audio: the difference is the processor's own overhead (snapshot, chunking,
// meters, rings, load measurement).
#include "plugin/ParameterBinding.h"
#include "plugin/ReverbProcessor.h"

#include <benchmark/benchmark.h>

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
