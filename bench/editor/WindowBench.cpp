// What the standalone program's open window costs: its message thread and
// the display server, in % of one core, while audio plays in real time.
//
//   window_bench [seconds per case] [case ...]
//
// Cases: silence (nothing ever played), noise100 and noise200 (noise with
// bursts at zoom 100 % and 200 %), unmapped (noise, the window unmapped as a
// window manager does when it is minimised) and covered (noise, another
// window over it). The program's own window class holds the editor, on a
// display of the program's own without a window manager and without an audio
// interface; a thread paced by the clock plays the processor at 48 kHz in
// blocks of 512. The message loop blocks until the next event, as a host's
// does. The program's home is a temporary folder. With TARNWICK_BENCH_SHOTS
// set to a folder, the screen at the end of each case with sound goes there.

#include "BenchMain.h"
#include "EditorCpu.h"
#include "FrameworkLoop.h"
#include "deliverables/standalone/StandaloneWindow.h"
#include "editor/window/ReverbEditor.h"
#include "plugin/EditorFactory.h"
#include "plugin/ReverbProcessor.h"
#include "support/BareDisplay.h"

#include <cstdio>
#include <cstdlib>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
class StandaloneHost final : public editorcpu::Host
{
public:
    unsigned long open() override
    {
        window = std::make_unique<reverb::StandaloneWindow> (settings, [] {
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
            return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
        });
        window->setVisible (true);
        processor = &dynamic_cast<reverb::ReverbProcessor&> (*window->getHolder().processor);
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        return (unsigned long)(juce::pointer_sized_uint)window->getWindowHandle();
    }

    void process (float* const* channels, int samples) override
    {
        juce::AudioBuffer<float> buffer (channels, 2, samples);
        processor->processBlock (buffer, midi);
    }

    void runFor (double seconds) override { editorcpu::runFrameworkLoopFor (seconds); }
    bool warmedUp() const override { return processor->decayProbe.isReady(); }

    void close() override
    {
        processor->releaseResources();
        processor = nullptr;
        window = nullptr;
    }

private:
    juce::PropertySet settings;
    std::unique_ptr<reverb::StandaloneWindow> window;
    reverb::ReverbProcessor* processor = nullptr;
    juce::MidiBuffer midi;
};
} // namespace

int main (int argc, char** argv)
{
    return editorcpu::runWindowBench (argc, argv, "standalone window", "window-bench", [] {
        auto framework = std::make_shared<const juce::ScopedJuceInitialiser_GUI>();
        reverb::setEditorFactory (&reverb::createReverbEditor);
        return editorcpu::HostFactory ([framework] { return std::make_unique<StandaloneHost>(); });
    });
}
