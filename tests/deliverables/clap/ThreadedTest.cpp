// The module with a host that processes on its own audio thread while its main
// thread runs the message loop: the processor's edits, made on the main thread,
// reach the host through the audio thread's output events, in order.

#include "TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace testhost;
using namespace std::chrono_literals;

// The ThreadSanitizer build runs it under a name of its own.
#ifndef CLAP_THREADS_SUITE
#define CLAP_THREADS_SUITE ClapThreads
#endif

TEST (CLAP_THREADS_SUITE, ProcessorEditsReachTheAudioThreadInOrder)
{
    Module module (TARNWICK_CLAP_PROBE);
    ASSERT_NE (module.entry(), nullptr) << module.error();
    ASSERT_TRUE (module.entry()->init (TARNWICK_CLAP_PROBE));

    {
        Host host;
        Instance instance (*module.entry(), host, "com.tarnwick.reverb");
        ASSERT_TRUE (instance.initialised);
        auto* plugin = instance.plugin;
        const auto gain = instance.idOf ("Gain");
        const auto poke = instance.idOf ("Poke");
        ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 256));

        std::atomic<bool> stop { false }, ended { false };
        std::vector<std::string> seen;

        std::thread audio ([&] {
            plugin->start_processing (plugin);

            for (int round = 0; ! stop.load(); ++round)
            {
                AudioBlock block (64);
                InputEvents in;
                if (round == 3)
                    in.paramValue (5, poke, 1.0);
                OutputEvents out;
                plugin->process (plugin, &block.process (in, out));

                for (auto& e : out.describe())
                {
                    seen.push_back (e);
                    if (e.rfind ("end", 0) == 0)
                        ended = true;
                }

                std::this_thread::sleep_for (1ms);
            }

            plugin->stop_processing (plugin);
        });

        const bool done = host.runUntil ([&] { return ended.load(); }, 5000ms);
        stop = true;
        audio.join();
        plugin->deactivate (plugin);

        ASSERT_TRUE (done) << "no gesture reached the audio thread";
        const auto g = std::to_string (gain);
        EXPECT_EQ (seen, (std::vector<std::string> { "begin " + g, "value " + g + " 0.25", "end " + g }));
        EXPECT_FALSE (host.callFromWrongThread);
    }

    module.entry()->deinit();
}
