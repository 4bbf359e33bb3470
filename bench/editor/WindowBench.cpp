// How much of one core the host's message thread spends on an open editor
// (refresh, analysis, repaints) while audio runs in real time, at zoom 100 %
// (1280 x 600) and 200 % (2560 x 1200), on the framework's software renderer.
//
//   window_bench [seconds per zoom] [100 | 200: one zoom only]
//
// The audio thread plays noise with bursts through the processor at 48 kHz in
// blocks of 512, paced by the clock, so meters and spectra move as they do
// in use. The editor sits in a desktop window of a display of the program's
// own; the program's home is a temporary folder.

#include "editor/window/ReverbEditor.h"
#include "plugin/ReverbProcessor.h"
#include "support/BareDisplay.h"
#include "support/MessagePump.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace
{
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// Plays the processor like a host, block by block at the audio rate.
class Audio
{
public:
    explicit Audio (juce::AudioProcessor& p) : processor (p)
    {
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
        worker = std::thread ([this] { run(); });
    }

    ~Audio()
    {
        running = false;
        worker.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        juce::Random random (7);
        auto next = std::chrono::steady_clock::now();
        long long done = 0;
        while (running)
        {
            // Noise, louder every half second, with a sine under it.
            const bool burst = (done / (long long)(rate / 2)) % 2 == 0;
            for (int i = 0; i < block; ++i)
            {
                const float s =
                    (random.nextFloat() - 0.5f) * (burst ? 0.6f : 0.1f) + 0.2f * std::sin ((float)(done + i) * 0.05f);
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s * 0.8f);
            }
            processor.processBlock (buffer, midi);
            done += block;
            next += std::chrono::microseconds ((long long)(1e6 * block / rate));
            std::this_thread::sleep_until (next);
        }
    }

    static constexpr double rate = 48000.0;
    static constexpr int block = 512;
    juce::AudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread worker;
};

struct Window : juce::Component
{
    Window (juce::Component& content, int w, int h)
    {
        setOpaque (true);
        addAndMakeVisible (content);
        content.setBounds (0, 0, w, h);
        setBounds (0, 0, w, h);
        addToDesktop (0);
        setVisible (true);
    }
    ~Window() override
    {
        removeAllChildren();
        removeFromDesktop();
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

double measure (reverb::ReverbProcessor& processor, int width, int height, double seconds)
{
    reverb::ReverbEditor editor (processor);
    Window window (editor, width, height);
    testing_support::pumpMessages (1500); // the first paints and the first fit

    const double cpuStart = threadSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    testing_support::pumpMessages ((int)(seconds * 1000.0));
    const double cpu = threadSeconds() - cpuStart;
    const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
    return 100.0 * cpu / wall;
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 5.0;
    const auto home = juce::File::createTempFile ("bench-home");
    home.getChildFile (".config").createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    if (! test_support::useDisplayOfItsOwn ("2600x1300x24"))
    {
        std::fprintf (stderr, "no virtual display (Xvfb)\n");
        return 1;
    }
    test_support::prepareBareDisplay();

    {
        const juce::ScopedJuceInitialiser_GUI framework;
        std::unique_ptr<reverb::ReverbProcessor> processor (
            dynamic_cast<reverb::ReverbProcessor*> (createPluginFilter()));
        Audio audio (*processor);

        // The decay display's data first: from then on every refresh hands it a curve.
        processor->decayProbe.start();
        for (int i = 0; i < 600 && ! processor->decayProbe.isReady(); ++i)
            testing_support::pumpMessages (50);

        std::printf ("message thread, %% of one core, %.1f s each, audio running\n", seconds);
        const int only = argc > 2 ? std::atoi (argv[2]) : 0;
        if (only != 200)
            std::printf ("zoom 100 %% (1280 x 600):  %5.2f %%\n", measure (*processor, 1280, 600, seconds));
        if (only != 100)
            std::printf ("zoom 200 %% (2560 x 1200): %5.2f %%\n", measure (*processor, 2560, 1200, seconds));
    }
    home.deleteRecursively();
    return 0;
}
