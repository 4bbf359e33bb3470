// What the VST3 module's open editor costs in a host built on the framework:
// the host's message thread and the display server, in % of one core, while
// audio plays in real time.
//
//   vst3_window_bench [seconds per case] [case ...]
//
// The cases of window_bench. The built "Tarnwick Reverb.vst3" is loaded the
// way a host loads it, through the framework's VST3 hosting; its view sits in
// a desktop window of this program on a display of the program's own (no
// window manager), where the plug-in's descriptors and timers run on the
// host's run loop, the framework's blocking message loop; a thread paced by
// the clock plays the plug-in at 48 kHz in blocks of 512.
//
// With TARNWICK_BENCH_WITHOUT_EDITOR set, the same window holds a plain
// component of the editor's size instead of the plug-in's view: what the
// host and the playing module cost on their own, to take from the figures.

#include "BenchMain.h"
#include "EditorCpu.h"
#include "FrameworkLoop.h"
#include "support/BareDisplay.h"
#include "support/Vst3HostWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace
{
bool withoutEditor() { return std::getenv ("TARNWICK_BENCH_WITHOUT_EDITOR") != nullptr; }

// The plug-in keeps its decay display's data to itself: the host waits
// about three times as long as the standalone program's takes to arrive.
constexpr auto warmUp = std::chrono::seconds (2);

std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
{
    const auto bundle = juce::File (TARNWICK_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.size() != 1)
        throw std::runtime_error ("no plug-in in " + bundle.getFullPathName().toStdString());
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    if (instance == nullptr)
        throw std::runtime_error ("the plug-in did not load: " + error.toStdString());
    return instance;
}

class Vst3Side final : public editorcpu::Host
{
public:
    unsigned long open() override
    {
        plugin = loadPlugin();
        plugin->prepareToPlay (48000.0, 512);
        if (withoutEditor())
        {
            standIn = std::make_unique<juce::Component>();
            standIn->setSize (1280, 600);
        }
        else
        {
            view.reset (plugin->createEditorIfNeeded());
            if (view == nullptr)
                throw std::runtime_error ("the plug-in made no editor");
        }
        window = std::make_unique<test_support::Vst3HostWindow> (view != nullptr ? *view : *standIn);
        opened = std::chrono::steady_clock::now();
        return (unsigned long)(juce::pointer_sized_uint)window->getWindowHandle();
    }

    void process (float* const* channels, int samples) override
    {
        juce::AudioBuffer<float> buffer (channels, 2, samples);
        plugin->processBlock (buffer, midi);
    }

    void runFor (double seconds) override { editorcpu::runFrameworkLoopFor (seconds); }
    bool warmedUp() const override { return std::chrono::steady_clock::now() - opened >= warmUp; }

    void close() override
    {
        window = nullptr;
        view = nullptr;
        standIn = nullptr;
        plugin->releaseResources();
        plugin = nullptr;
    }

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> view;
    std::unique_ptr<juce::Component> standIn; // without the editor
    std::unique_ptr<test_support::Vst3HostWindow> window;
    juce::MidiBuffer midi;
    std::chrono::steady_clock::time_point opened;
};
} // namespace

int main (int argc, char** argv)
{
    const char* title = withoutEditor() ? "VST3 module in a framework host, its editor not open"
                                        : "VST3 module in a framework host";
    return editorcpu::runWindowBench (argc, argv, title, "vst3-window-bench", [] {
        auto framework = std::make_shared<const juce::ScopedJuceInitialiser_GUI>();
        return editorcpu::HostFactory ([framework] { return std::make_unique<Vst3Side>(); });
    });
}
