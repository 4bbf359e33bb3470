// The module's audio path through our host allocates nothing: parameter and
// transport events, block splitting, bypass changes and processor-side edits
// queued for the host, for 10 s of audio at 48 kHz.

#include "TestHost.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

// The counter sees every operator new of the process, the module's too (it
// takes the program's replacement).
using test_support::AllocationCount;

using namespace testhost;

class ClapRealtime : public ::testing::TestWithParam<const char*>
{};

TEST_P (ClapRealtime, ProcessingAllocatesNothing)
{
    Module module (GetParam());
    ASSERT_NE (module.entry(), nullptr) << module.error();
    ASSERT_TRUE (module.entry()->init (GetParam()));

    {
        Host host;
        Instance instance (*module.entry(), host, "com.tarnwick.reverb");
        ASSERT_TRUE (instance.initialised);
        auto* plugin = instance.plugin;
        const auto bypass = instance.idOf ("Bypass");
        clap_param_info first {};
        ASSERT_TRUE (instance.params->get_info (plugin, 0, &first));

        {
            // The counter sees the module's own allocations: saving a state allocates.
            OutputStream stream (7);
            stream.bytes.reserve (1 << 20);
            AllocationCount count;
            ASSERT_TRUE (instance.state->save (plugin, &stream.stream));
            EXPECT_GT (count.allocations(), 0);
        }

        constexpr uint32_t frames = 480;
        ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 256)); // blocks are split further
        ASSERT_TRUE (plugin->start_processing (plugin));

        AudioBlock block (frames);
        const auto stopped = makeTransport (0, 0, 0.0);
        std::vector<InputEvents> events (4);
        events[0].paramValue (17, first.id, first.max_value);
        events[0].transport (100, CLAP_TRANSPORT_IS_PLAYING, 0.0);
        events[1].paramValue (0, bypass, 1.0);
        events[1].paramValue (300, first.id, first.min_value);
        events[2].paramValue (479, bypass, 0.0);
        OutputEvents out (1 << 16);

        for (uint32_t i = 0; i < frames; ++i)
            block.in (0)[i] = block.in (1)[i] = (i % 97) / 97.0f - 0.5f;

        auto& warm = block.process (events[3], out, &stopped);
        plugin->process (plugin, &warm);

        {
            AllocationCount count;

            for (int round = 0; round < 1000; ++round) // 10 s at 48 kHz
            {
                auto& call = block.process (events[(size_t)round % 4], out, round % 7 == 0 ? nullptr : &stopped);
                ASSERT_EQ (plugin->process (plugin, &call), CLAP_PROCESS_CONTINUE);

                if (round % 50 == 0)
                    instance.params->flush (plugin, events[3].get(), out.get());
            }

            EXPECT_EQ (count.allocations(), 0);
            EXPECT_EQ (count.releases(), 0);
        }
        plugin->stop_processing (plugin);
        plugin->deactivate (plugin);
    }

    module.entry()->deinit();
}

INSTANTIATE_TEST_SUITE_P (Modules, ClapRealtime, ::testing::Values (TARNWICK_CLAP_MODULE, TARNWICK_CLAP_PROBE),
                          [] (const auto& testInfo) { return std::string (testInfo.index == 0 ? "Reverb" : "Probe"); });
