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

#include "EditorCpu.h"
#include "deliverables/standalone/StandaloneWindow.h"
#include "editor/window/ReverbEditor.h"
#include "plugin/EditorFactory.h"
#include "plugin/ReverbProcessor.h"
#include "support/BareDisplay.h"

#include <cstdio>
#include <cstdlib>
#include <string>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// The framework's own blocking loop, for a while: it sleeps until an event,
// a posted message or a timer wakes it.
void runFor (double seconds)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    juce::Timer::callAfterDelay ((int)(seconds * 1000.0) + 1, [] {});
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

struct Measured
{
    std::pair<double, double> figures;
};

Measured measure (const editorcpu::CaseInfo& c, double seconds, const juce::File& config)
{
    editorcpu::storeZoom (config.getFullPathName().toStdString(), c.zoom);
    juce::PropertySet settings;
    auto window = std::make_unique<reverb::StandaloneWindow> (settings, [] {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
    });
    window->setVisible (true);
    auto& processor = dynamic_cast<reverb::ReverbProcessor&> (*window->getHolder().processor);
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    Measured measured;
    {
        juce::MidiBuffer midi;
        editorcpu::PacedAudio audio (
            [&] (float* const* channels, int samples) {
                juce::AudioBuffer<float> buffer (channels, 2, samples);
                processor.processBlock (buffer, midi);
            },
            48000.0, 512);
        audio.silent = c.silent;

        // The decay display's data first: from then on the editor shows all it shows in use.
        for (int i = 0; i < 600 && ! processor.decayProbe.isReady(); ++i)
            runFor (0.05);
        runFor (2.0);

        editorcpu::Onlooker onlooker;
        const auto top = onlooker.topLevelOf ((unsigned long)(juce::pointer_sized_uint)window->getWindowHandle());
        if (c.which == editorcpu::Case::unmapped)
            onlooker.unmap (top);
        if (c.which == editorcpu::Case::covered)
            onlooker.cover (top);
        runFor (1.0);

        editorcpu::Meter meter (test_support::displayServerProcess());
        meter.start();
        runFor (seconds);
        measured.figures = meter.stop();

        // What was measured, to look at: the screen after the run.
        if (const char* folder = std::getenv ("TARNWICK_BENCH_SHOTS"); folder != nullptr && ! c.silent)
            std::system (
                (std::string ("xwd -root | convert xwd:- png:") + folder + "/window-bench-" + c.name + ".png").c_str());

        onlooker.uncover();
        if (c.which == editorcpu::Case::unmapped)
            onlooker.map (top);
        runFor (0.3);
    }
    processor.releaseResources();
    window = nullptr;
    runFor (0.3);
    return measured;
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 6.0;
    const auto cases = editorcpu::chosenCases (argc, argv, 2);

    const auto home = juce::File::createTempFile ("bench-home");
    const auto config = home.getChildFile (".config");
    config.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    // ALSA reads only this empty configuration: no audio interface, whatever the machine has.
    const auto alsa = home.getChildFile ("alsa.conf");
    alsa.create();
    setenv ("ALSA_CONFIG_PATH", alsa.getFullPathName().toRawUTF8(), 1);

    if (! test_support::useDisplayOfItsOwn ("2600x1300x24"))
    {
        std::fprintf (stderr, "no virtual display (Xvfb)\n");
        return 1;
    }
    test_support::prepareBareDisplay();

    {
        const juce::ScopedJuceInitialiser_GUI framework;
        reverb::setEditorFactory (&reverb::createReverbEditor);
        editorcpu::printHeader ("standalone window", seconds);
        for (const auto& c : cases)
        {
            const auto m = measure (c, seconds, config);
            editorcpu::printRow (c, m.figures);
        }
    }
    home.deleteRecursively();
    return 0;
}
