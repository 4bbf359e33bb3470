/*
 * Times the process call of two CLAP modules through one shared routine, so that their figures
 * compare directly. Each run loads the module, creates and activates an instance, prepares one
 * block of audio and events, and then replays that same block in the timed loop.
 */
#include "clap/TestHost.h"

#include <benchmark/benchmark.h>

using namespace testhost;

namespace
{
// One activated instance of a module, processing blocks of the given size
// with the given number of parameter events spread over each block.
void processBlocks (benchmark::State& state, const char* path)
{
    const auto frames = (uint32_t)state.range (0);
    const auto eventCount = (uint32_t)state.range (1);

    Module module (path);
    if (module.entry() == nullptr || ! module.entry()->init (path))
    {
        state.SkipWithError ("module not loaded");
        return;
    }

    {
        // This scope destroys the instance and host before deinit, after which CLAP allows no
        // further use of the module.
        Host host;
        Instance instance (*module.entry(), host, "com.tarnwick.reverb");
        clap_param_info info {};
        instance.params->get_info (instance.plugin, 0, &info);
        instance.plugin->activate (instance.plugin, 48000.0, 1, frames);
        instance.plugin->start_processing (instance.plugin);

        AudioBlock block (frames);
        for (uint32_t i = 0; i < frames; ++i)
            block.in (0)[i] = block.in (1)[i] = (i % 89) / 89.0f - 0.5f;

        InputEvents events;
        // Event times ascend, as CLAP requires: 16 events in 64 frames fall at 0, 4, 8 up to 60,
        // alternating between zero and the maximum. With no events the division is never reached.
        for (uint32_t e = 0; e < eventCount; ++e)
            events.paramValue (e * frames / eventCount, info.id, info.max_value * (e % 2));

        OutputEvents out;
        const auto transport = makeTransport (0, CLAP_TRANSPORT_IS_PLAYING, 1.0);
        auto& call = block.process (events, out, &transport);

        for (auto _ : state)
        {
            instance.plugin->process (instance.plugin, &call);
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * frames);
        // Seconds of audio processed per second of measured time: 1000 blocks of 512 frames are
        // 10.67 s, so finishing them in 0.1 s reads about 107.
        state.counters["realtime_x"] =
            benchmark::Counter (double (frames) / 48000.0 * state.iterations(), benchmark::Counter::kIsRate);
        instance.plugin->deactivate (instance.plugin);
    }

    module.entry()->deinit();
}

void BM_ClapWrapper (benchmark::State& state) { processBlocks (state, TARNWICK_CLAP_PROBE); }
void BM_ClapReverb (benchmark::State& state) { processBlocks (state, TARNWICK_CLAP_MODULE); }
} // namespace

BENCHMARK (BM_ClapWrapper)->ArgsProduct ({ { 64, 512 }, { 0, 16 } });
BENCHMARK (BM_ClapReverb)->ArgsProduct ({ { 64, 512 }, { 0, 16 } });
