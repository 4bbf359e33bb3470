// What the user's folders cost: constructing a processor (as a host's plug-in
// scan does) with 50,000 test loops on disk, listing them once an editor
// asks, and loading one user preset out of 10,000.
#include "plugin/ReverbProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
// A home folder of the benchmark's own, filled on first use.
class Home
{
public:
    Home()
    {
        root.getChildFile (".config").createDirectory();
        ::setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", root.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

        const auto loops = root.getChildFile ("samples/Reverb");
        loops.createDirectory();
        for (int i = 0; i < 50000; ++i)
            loops.getChildFile ("loop" + juce::String (i) + ".wav").create();

        const auto presets = root.getChildFile (".config/Tarnwick/Reverb/Presets");
        presets.createDirectory();
        for (int i = 0; i < 10000; ++i)
            presets.getChildFile ("Preset " + juce::String (i) + ".reverb").replaceWithText ("mix_pct = 40.0\n");
    }
    ~Home() { root.deleteRecursively(); }

private:
    juce::File root = juce::File::createTempFile ("bench-home");
};

// Fills the home folder on the first call, before any timing starts.
std::unique_ptr<reverb::ReverbProcessor> makeProcessor()
{
    static Home home;
    return std::unique_ptr<reverb::ReverbProcessor> (dynamic_cast<reverb::ReverbProcessor*> (createPluginFilter()));
}

void constructWith50000Loops (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    makeProcessor();
    for (auto _ : state)
        benchmark::DoNotOptimize (makeProcessor());
}

void list50000Loops (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    makeProcessor();
    for (auto _ : state)
        benchmark::DoNotOptimize (makeProcessor()->loopFiles.files().size());
}

void loadOneOf10000Presets (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto processor = makeProcessor();
    for (auto _ : state)
        if (! processor->workspace.loadUser ("Preset 5000"))
            state.SkipWithError ("the preset did not load");
}
} // namespace

BENCHMARK (constructWith50000Loops)->Unit (benchmark::kMillisecond);
BENCHMARK (list50000Loops)->Unit (benchmark::kMillisecond);
BENCHMARK (loadOneOf10000Presets)->Unit (benchmark::kMicrosecond);
