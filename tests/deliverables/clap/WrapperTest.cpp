// The wrapper's behaviour, seen through a probe processor: out = in × gain,
// negated while playing, untouched while bypassed; "Poke" makes the processor
// edit "Gain" itself on the message thread.

#include "TestHost.h"

#include <gtest/gtest.h>

#include <set>

using namespace testhost;
using namespace std::chrono_literals;

namespace
{
// Loads the probe module and calls its init on the first call; later calls hand back the same
// entry, so the probes in this file share one loaded module. A failure is remembered too:
// `initialised` stays false and each further call throws again without a retry.
const clap_plugin_entry& probeEntry()
{
    static Module module (TARNWICK_CLAP_PROBE);
    // Depends on `module` being declared first. The null check comes before init, so a module that
    // failed to load ends in the exception below with its error text instead of a null
    // dereference.
    static bool initialised = module.entry() != nullptr && module.entry()->init (TARNWICK_CLAP_PROBE);
    if (! initialised)
        throw std::runtime_error ("probe module not loaded: " + module.error());
    return *module.entry();
}

// One host with one initialised plug-in and the ids of its five parameters, looked up by name. The
// plug-in is left inactive; a test that wants audio calls activate() itself.
struct Probe
{
    // Throws where a test would use ASSERT, because gtest's fatal assertions need a function
    // returning void and cannot stand in a constructor. The exception makes the test that builds
    // the probe fail.
    explicit Probe (HostOptions options = {}) : host (options), instance (probeEntry(), host, "com.tarnwick.reverb")
    {
        if (! instance.initialised)
            throw std::runtime_error ("probe did not initialise");
        gain = instance.idOf ("Gain");
        shape = instance.idOf ("Shape");
        poke = instance.idOf ("Poke");
        bypass = instance.idOf ("Bypass");
        ring = instance.idOf ("Ring");
    }

    // Applies values outside processing, as a host does while inactive.
    void set (clap_id id, double value)
    {
        // Events the plug-in pushes during this flush are dropped with `out`. Tests that set
        // "Poke" can still collect the resulting gesture, because that edit is made later, once
        // the host's message loop runs.
        InputEvents in;
        in.paramValue (0, id, value);
        OutputEvents out;
        instance.params->flush (instance.plugin, in.get(), out.get());
    }

    // A failed ASSERT here returns from this helper and not from the test that called it, so the
    // test goes on after the failure is recorded.
    void activate (uint32_t maxFrames = 512)
    {
        ASSERT_TRUE (instance.plugin->activate (instance.plugin, 48000.0, 1, maxFrames));
        ASSERT_TRUE (instance.plugin->start_processing (instance.plugin));
    }

    // Must stay declared before `instance`: members are built in this order and destroyed in
    // reverse, so the host exists before the plug-in is created and outlives it. Instance keeps a
    // reference to it.
    Host host;
    Instance instance;
    clap_id gain, shape, poke, bypass, ring;
};

// Must run before process(): in an in-place block the inputs are the outputs as well, and filling
// them afterwards would overwrite the result.
void fill (AudioBlock& block, uint32_t frames, uint32_t channels, float value)
{
    for (uint32_t c = 0; c < channels; ++c)
        std::fill (block.in (c), block.in (c) + frames, value);
}
} // namespace

TEST (ClapWrapper, ParameterInfosCarryIdsRangesAndFlags)
{
    Probe probe;
    auto& p = probe.instance;
    ASSERT_EQ (p.params->count (p.plugin), 5u);

    struct Row
    {
        const char* name;
        uint32_t flags;
        double min, max, def;
    };
    // In index order, as get_info(i) is compared with rows[i]. A change to the order of the
    // processor's parameters has to be made here too.
    const Row rows[] = {
        { "Gain", CLAP_PARAM_IS_AUTOMATABLE, 0.0, 1.0, 0.5 },
        { "Shape", CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED, 0.0, 2.0, 1.0 },
        { "Poke", CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED, 0.0, 1.0, 0.0 },
        { "Bypass", CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_BYPASS, 0.0, 1.0, 0.0 },
        { "Ring", CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED, 0.0, 1.0, 0.0 },
    };

    // Duplicates collapse in the set, so five entries at the end prove five distinct ids.
    std::set<clap_id> ids;

    for (uint32_t i = 0; i < 5; ++i)
    {
        clap_param_info info {};
        ASSERT_TRUE (p.params->get_info (p.plugin, i, &info));
        SCOPED_TRACE (rows[i].name);
        EXPECT_STREQ (info.name, rows[i].name);
        EXPECT_EQ (info.flags, rows[i].flags);
        EXPECT_DOUBLE_EQ (info.min_value, rows[i].min);
        EXPECT_DOUBLE_EQ (info.max_value, rows[i].max);
        EXPECT_DOUBLE_EQ (info.default_value, rows[i].def);
        // Nothing has been set yet, so a new instance has to read back its defaults.
        EXPECT_DOUBLE_EQ (p.value (info.id), rows[i].def);
        EXPECT_NE (info.id, CLAP_INVALID_ID);
        ids.insert (info.id);
    }

    EXPECT_EQ (ids.size(), 5u);
    clap_param_info info {};
    // Index 5 is one past the last parameter and has to be refused.
    EXPECT_FALSE (p.params->get_info (p.plugin, 5, &info));

    // Ids are the same in every instance, so sessions find their automation.
    Probe other;
    EXPECT_EQ (other.gain, probe.gain);
    EXPECT_EQ (other.bypass, probe.bypass);
}

TEST (ClapWrapper, TextsGoThroughTheParametersOwnFunctions)
{
    Probe probe;
    auto& p = probe.instance;

    struct Row
    {
        clap_id id;
        double value;
        const char* text;
    };
    // Gain's text shows the factor applied to the audio, twice the parameter value: 0.5 reads
    // "1.00 x" and 1.0 reads "2.00 x". Each row is checked in both directions.
    const Row rows[] = {
        { probe.gain, 0.5, "1.00 x" }, { probe.gain, 0.25, "0.50 x" }, { probe.gain, 1.0, "2.00 x" },
        { probe.shape, 0.0, "Soft" },  { probe.shape, 2.0, "Fold" },   { probe.bypass, 1.0, "On" },
        { probe.bypass, 0.0, "Off" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        EXPECT_EQ (p.text (row.id, row.value), row.text);
        // Lies outside every range in the table, so a conversion that reports success without
        // writing a result is caught.
        double back = -1.0;
        ASSERT_TRUE (p.params->text_to_value (p.plugin, row.id, row.text, &back));
        EXPECT_DOUBLE_EQ (back, row.value);
    }

    // A short buffer gets a cut, terminated text.
    char small[4] = { 'x', 'x', 'x', 'x' };
    // "1.00 x" does not fit in four bytes: three characters and the terminator remain, "1.0". The
    // buffer starts full of 'x', so a missing terminator would not go unnoticed.
    ASSERT_TRUE (p.params->value_to_text (p.plugin, probe.gain, 0.5, small, sizeof (small)));
    EXPECT_STREQ (small, "1.0");

    double v = 0.0;
    // No parameter is expected to have the id 12345, so each of the calls taking it must return
    // false. The last check uses a real id with a null text, which must be refused as well.
    EXPECT_FALSE (p.params->text_to_value (p.plugin, 12345, "1", &v));
    EXPECT_FALSE (p.params->value_to_text (p.plugin, 12345, 0.0, small, sizeof (small)));
    EXPECT_FALSE (p.params->get_value (p.plugin, 12345, &v));
    EXPECT_FALSE (p.params->text_to_value (p.plugin, probe.gain, nullptr, &v));
}

TEST (ClapWrapper, FlushAppliesValuesOutsideProcessing)
{
    Probe probe;
    struct Row
    {
        clap_id id;
        double sent, read;
    };
    // The rows run one after another on the same instance. Gain is continuous and is clamped, -3.0
    // to 0.0. Shape has the steps 0, 1 and 2: 1.9 becomes 1, where rounding to the nearest step
    // would give 2.
    const Row rows[] = {
        { probe.gain, 0.75, 0.75 }, { probe.gain, -3.0, 0.0 },
        { probe.shape, 2.0, 2.0 },  { probe.shape, 1.9, 1.0 }, // a stepped value reads by truncation
        { probe.shape, 7.0, 2.0 },                             // beyond the range: the last step
    };

    for (const auto& row : rows)
    {
        probe.set (row.id, row.sent);
        EXPECT_DOUBLE_EQ (probe.instance.value (row.id), row.read) << "sent " << row.sent;
    }

    // The host's own values are not sent back to it.
    EXPECT_EQ (probe.host.flushRequests, 0);
}

// The parameter is `inPlace`: each test runs once with separate input and output buffers and once
// with the output written over the input.
class ClapWrapperBuffers : public ::testing::TestWithParam<bool>
{};

// Feeds a constant 1.0 so that each output sample shows directly which gain and bypass state were
// in force at that sample.
TEST_P (ClapWrapperBuffers, ParameterEventsTakeEffectAtTheirSampleOffsets)
{
    const bool inPlace = GetParam();
    Probe probe;
    probe.activate (128); // smaller than the block: the wrapper splits further

    AudioBlock block (400, 2, inPlace);
    fill (block, 400, 2, 1.0f);
    InputEvents in;
    in.paramValue (100, probe.gain, 0.25);  // gain 0.5
    in.paramValue (250, probe.gain, 1.0);   // gain 2
    in.paramValue (250, probe.bypass, 1.0); // same offset: both apply
    in.paramValue (400, probe.gain, 0.5);   // at the end: applies for the next block
    OutputEvents out;

    auto& call = block.process (in, out);
    ASSERT_EQ (probe.instance.plugin->process (probe.instance.plugin, &call), CLAP_PROCESS_CONTINUE);

    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < 400; ++i)
        {
            // Samples 0 to 99 have the default gain, 0.5, a factor of 1. Samples 100 to 249 have
            // 0.25, a factor of 0.5. From 250 on bypass passes the input through as 1.0; if only
            // the gain event at that offset were applied, the output would be 2.0.
            const float expected = i < 100 ? 1.0f : i < 250 ? 0.5f : 1.0f;
            ASSERT_FLOAT_EQ (block.out (c)[i], expected) << "channel " << c << " sample " << i;
        }

    // The event at offset 400 changed no sample of this block, yet its value has to be readable
    // once the call returns.
    EXPECT_DOUBLE_EQ (probe.instance.value (probe.gain), 0.5);
    EXPECT_DOUBLE_EQ (probe.instance.value (probe.bypass), 1.0);
}

TEST_P (ClapWrapperBuffers, TransportFeedsThePlayHead)
{
    const bool inPlace = GetParam();
    Probe probe;
    probe.activate();

    // No transport, then stopped: positive. A playing event at 32: negative from there.
    for (int round = 0; round < 2; ++round)
    {
        AudioBlock block (64, 2, inPlace);
        fill (block, 64, 2, 1.0f);
        InputEvents in;
        OutputEvents out;
        const auto stopped = makeTransport (0, 0, 1.0);

        // Round 1 starts from the stopped transport passed with the call and switches to playing
        // inside the block, so the block must be split at sample 32 for the sign to flip there.
        if (round == 1)
            in.transport (32, CLAP_TRANSPORT_IS_PLAYING, 1.0);

        auto& call = block.process (in, out, round == 0 ? nullptr : &stopped);
        ASSERT_EQ (probe.instance.plugin->process (probe.instance.plugin, &call), CLAP_PROCESS_CONTINUE);

        // The gain is at its default factor of 1, so the output is the input of 1.0 with the sign
        // showing whether the processor saw the transport playing: samples 0 to 31 positive and 32
        // to 63 negative in round 1.
        for (uint32_t i = 0; i < 64; ++i)
            ASSERT_FLOAT_EQ (block.out (1)[i], round == 1 && i >= 32 ? -1.0f : 1.0f)
                << "round " << round << " sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (SeparateAndInPlace, ClapWrapperBuffers, ::testing::Bool());

TEST (ClapWrapper, ZeroFramesStillAppliesEvents)
{
    Probe probe;
    probe.activate();
    AudioBlock block (0);
    InputEvents in;
    in.paramValue (0, probe.gain, 0.1);
    OutputEvents out;
    auto& call = block.process (in, out);
    EXPECT_EQ (probe.instance.plugin->process (probe.instance.plugin, &call), CLAP_PROCESS_TAIL) << "no sound in";
    // The value passes through a float. 0.1f widened to double is about 0.1000000015, too far from
    // 0.1 for EXPECT_DOUBLE_EQ, so the expected value takes the same path.
    EXPECT_DOUBLE_EQ (probe.instance.value (probe.gain), (double)0.1f);
}

TEST (ClapWrapper, MonoInputConfigurationFeedsBothOutputs)
{
    Probe probe;
    auto& p = probe.instance;
    ASSERT_NE (p.portsConfig, nullptr);
    // Has to come before activate(): the configuration cannot be changed while the plug-in is
    // active, as ActivationFollowsTheLifecycle checks.
    ASSERT_TRUE (p.portsConfig->select (p.plugin, 1));

    clap_audio_port_info info {};
    ASSERT_TRUE (p.ports->get (p.plugin, 0, true, &info));
    EXPECT_EQ (info.channel_count, 1u);
    EXPECT_STREQ (info.port_type, CLAP_PORT_MONO);

    probe.set (probe.gain, 0.25);
    probe.activate();
    // One input channel, filled with 1.0, against two output channels. With gain at 0.25, a factor
    // of 0.5, both outputs must carry 0.5; a right channel left silent would fail.
    AudioBlock block (32, 1);
    fill (block, 32, 1, 1.0f);
    InputEvents in;
    OutputEvents out;
    auto& call = block.process (in, out);
    ASSERT_EQ (p.plugin->process (p.plugin, &call), CLAP_PROCESS_CONTINUE);

    for (uint32_t i = 0; i < 32; ++i)
    {
        ASSERT_FLOAT_EQ (block.out (0)[i], 0.5f);
        ASSERT_FLOAT_EQ (block.out (1)[i], 0.5f);
    }
}

// The processor's own edits reach the host as a gesture, whatever main-thread
// services the host offers.
class ClapWrapperMainThread : public ::testing::TestWithParam<HostOptions>
{};

// Follows one edit through the whole chain without activating: setting "Poke" triggers it, the
// host's loop lets it run, the plug-in asks for a flush, and that flush delivers the gesture.
TEST_P (ClapWrapperMainThread, ProcessorEditsReachTheHostAsGestures)
{
    Probe probe (GetParam());
    probe.set (probe.poke, 1.0);

    // The flush request is the sign that the edit has been made and waits for the host. Flushing
    // before it arrives could return an empty list.
    ASSERT_TRUE (probe.host.runUntil ([&] { return probe.host.flushRequests > 0; }, 3000ms))
        << "the processor's edit never ran: the message loop is not pumped";

    OutputEvents out;
    InputEvents none;
    probe.instance.params->flush (probe.instance.plugin, none.get(), out.get());

    const auto g = std::to_string (probe.gain);
    EXPECT_EQ (out.describe(), (std::vector<std::string> { "begin " + g, "value " + g + " 0.25", "end " + g }));
    EXPECT_DOUBLE_EQ (probe.instance.value (probe.gain), 0.25);
    // Waited for separately, so the test does not depend on the dirty mark arriving before or
    // together with the flush request.
    EXPECT_TRUE (probe.host.runUntil ([&] { return probe.host.dirtyMarks > 0; }, 1000ms))
        << "the host never heard that the state changed";
    EXPECT_FALSE (probe.host.callFromWrongThread);
}

// The loop wakes on the framework's descriptors when the host watches them;
// a timer then would only wake an idle editor. Without them it pumps on a
// timer, or on main-thread callbacks when the host offers no timer either.
TEST_P (ClapWrapperMainThread, AsksForATimerOnlyWhenTheHostWatchesNoDescriptors)
{
    Probe probe (GetParam());
    probe.host.runFor (100ms);

    EXPECT_EQ (probe.host.fds.empty(), ! GetParam().fds);
    EXPECT_EQ (probe.host.timers.empty(), GetParam().fds || ! GetParam().timers);
    const int before = probe.host.callbackRequests;
    probe.host.runFor (200ms);
    if (GetParam().fds || GetParam().timers)
        EXPECT_LE (probe.host.callbackRequests - before, 2) << "asked for main-thread callbacks while idle";
    else
        EXPECT_GE (probe.host.callbackRequests - before, 5) << "nothing pumps the message loop";
}

// Covers the four combinations of timer and descriptor support, named TimerFd, TimerNoFd,
// NoTimerFd and NoTimerNoFd. In the last one the host offers neither service and the edit must
// still arrive. The unnamed third option, `gui`, keeps its default of true.
INSTANTIATE_TEST_SUITE_P (HostServices, ClapWrapperMainThread,
                          ::testing::Values (HostOptions { true, true }, HostOptions { true, false },
                                             HostOptions { false, true }, HostOptions { false, false }),
                          [] (const auto& testInfo) {
                              return std::string (testInfo.param.timers ? "Timer" : "NoTimer") +
                                     (testInfo.param.fds ? "Fd" : "NoFd");
                          });

// An event the host's list has no room for must be kept and offered again, in order, not dropped.
TEST (ClapWrapper, GesturesWaitWhenTheHostListIsFull)
{
    Probe probe;
    probe.set (probe.poke, 1.0);
    ASSERT_TRUE (probe.host.runUntil ([&] { return probe.host.flushRequests > 0; }, 3000ms));

    std::vector<std::string> seen;
    InputEvents none;

    // Three flushes are enough for the three events at one per list. The two extra passes show
    // that nothing is sent twice once the gesture is complete.
    for (int i = 0; i < 5; ++i)
    {
        OutputEvents out (1);
        probe.instance.params->flush (probe.instance.plugin, none.get(), out.get());
        for (auto& e : out.describe())
            seen.push_back (e);
    }

    const auto g = std::to_string (probe.gain);
    EXPECT_EQ (seen, (std::vector<std::string> { "begin " + g, "value " + g + " 0.25", "end " + g }));
}

// The same edit as in the flush tests, but triggered and collected through process() while the
// plug-in is active.
TEST (ClapWrapper, ProcessorEditsReachTheHostWhileProcessing)
{
    Probe probe;
    probe.activate();
    std::vector<std::string> seen;

    // Appends the events of each block to `seen`, so the final comparison covers both blocks
    // together. A failed ASSERT inside leaves just the lambda, not the test.
    auto runBlock = [&] (InputEvents& in) {
        AudioBlock block (64);
        OutputEvents out;
        auto& call = block.process (in, out);
        ASSERT_EQ (probe.instance.plugin->process (probe.instance.plugin, &call), CLAP_PROCESS_TAIL);
        for (auto& e : out.describe())
            seen.push_back (e);
    };

    InputEvents pokeIt;
    pokeIt.paramValue (10, probe.poke, 1.0);
    runBlock (pokeIt);
    // The edit is made on the message thread, so the host's loop has to run between the two
    // blocks. The second block, which has no input events, then gives the plug-in a list to push
    // the gesture into.
    ASSERT_TRUE (probe.host.runUntil ([&] { return probe.host.flushRequests > 0; }, 3000ms));
    InputEvents none;
    runBlock (none);

    const auto g = std::to_string (probe.gain);
    EXPECT_EQ (seen, (std::vector<std::string> { "begin " + g, "value " + g + " 0.25", "end " + g }));
}

TEST (ClapWrapper, SoundStartedByTheProcessorWakesASleepingHost)
{
    Probe probe;
    probe.activate();
    // Runs one block of 480 frames, 10 ms at 48 kHz, and returns its status with the last sample
    // of the left output.
    const auto silentBlock = [&] {
        AudioBlock block (480);
        InputEvents none;
        OutputEvents out;
        const auto status = probe.instance.plugin->process (probe.instance.plugin, &block.process (none, out));
        return std::make_pair (status, block.out (0)[479]);
    };

    // Silence past the tail and a second of silent output: the host may
    // stop calling.
    clap_process_status status = CLAP_PROCESS_TAIL;
    // Stops at the first sleep status. The limit of 400 blocks is 192000 frames, 4 seconds of
    // audio, so a plug-in that does not go to sleep fails the test instead of hanging it.
    for (int i = 0; i < 400 && status != CLAP_PROCESS_SLEEP; ++i)
        status = silentBlock().first;
    ASSERT_EQ (status, CLAP_PROCESS_SLEEP);
    // Establishes that nothing has asked for processing so far; a count above zero further down is
    // then due to "Ring".
    ASSERT_EQ (probe.host.processRequests.load(), 0);

    // The processor starts sound of its own on the message thread, as a test
    // loop started in the editor does: the host is asked to call again.
    probe.set (probe.ring, 1.0);
    ASSERT_TRUE (probe.host.runUntil ([&] { return probe.host.processRequests.load() > 0; }, 3000ms))
        << "the host was never asked to process";

    const auto [after, sample] = silentBlock();
    // The input is still silent, so this level can only come from the processor itself.
    EXPECT_FLOAT_EQ (sample, 0.25f) << "the next call plays what the processor started";
    EXPECT_NE (after, CLAP_PROCESS_SLEEP);
    EXPECT_FALSE (probe.host.callFromWrongThread);
}

// Saves from one instance and loads into another, with streams that move at most 7 bytes per call,
// so both directions have to loop over partial transfers.
TEST (ClapWrapper, StateRoundTripsThroughShortStreams)
{
    Probe a;
    a.set (a.gain, 0.25);
    a.set (a.shape, 0.0);
    const auto saved = a.instance.save (7);
    // More than two full steps of 7 bytes, so the stream needs at least three calls and the
    // splitting is really exercised.
    ASSERT_GT (saved.size(), 14u);

    Probe b;
    // `b` starts with gain 0.5 and shape 1.0. Both differ from the saved values, so reading 0.25
    // and 0.0 below shows that the load took effect.
    EXPECT_TRUE (b.instance.load (saved, 7));
    EXPECT_DOUBLE_EQ (b.instance.value (b.gain), 0.25);
    EXPECT_DOUBLE_EQ (b.instance.value (b.shape), 0.0);
    // A load changes values without the host's doing, so the host must be told to read the
    // parameters again.
    EXPECT_GT (b.host.rescans, 0);
    EXPECT_NE (std::string (saved.begin(), saved.end()).find ("format=\"CLAP\""), std::string::npos)
        << "the processor does not know it runs as CLAP";
    EXPECT_EQ (b.host.flushRequests, 0) << "restored values were echoed to the host as edits";
}

TEST (ClapWrapper, ForeignOrBrokenStateIsRefused)
{
    Probe probe;
    // Differs from the default of 0.5, so a refused load that resets the parameters shows up just
    // like one that applies the wrong values.
    probe.set (probe.gain, 0.25);
    auto good = probe.instance.save();
    auto truncated = std::vector<unsigned char> (good.begin(), good.begin() + (long)good.size() / 2);
    std::string otherXml = "<OtherState gain=\"0.1\"/>";
    std::vector<unsigned char> other { 'V', 'C', '2', '!' };
    const auto length = (uint32_t)otherXml.size() + 1;
    // Writes the length as four bytes, lowest first. The text has 24 characters and the length
    // includes the closing zero, so 25 gives 25, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        other.push_back ((unsigned char)(length >> (8 * i)));
    other.insert (other.end(), otherXml.begin(), otherXml.end());
    other.push_back (0);

    // An empty state, bytes in no known form, the first half of a real state, and a state whose
    // XML element has a foreign name.
    const std::vector<std::vector<unsigned char>> refused {
        {},
        { 'g', 'a', 'r', 'b', 'a', 'g', 'e', 0, 1, 2, 3, 255 },
        truncated,
        other,
    };

    // One instance takes the cases in turn, and each must leave the gain at 0.25: a refusal may
    // not change anything on the way.
    for (size_t i = 0; i < refused.size(); ++i)
    {
        EXPECT_FALSE (probe.instance.load (refused[i])) << "case " << i;
        EXPECT_DOUBLE_EQ (probe.instance.value (probe.gain), 0.25) << "case " << i;
    }

    // A stream that fails part-way.
    clap_istream failing { nullptr, [] (const clap_istream*, void*, uint64_t) -> int64_t { return -1; } };
    EXPECT_FALSE (probe.instance.state->load (probe.instance.plugin, &failing));
    // Accepts no bytes at all. save() has to give up and report failure; a loop that simply
    // retried until everything was written would not end.
    clap_ostream full { nullptr, [] (const clap_ostream*, const void*, uint64_t) -> int64_t { return 0; } };
    EXPECT_FALSE (probe.instance.state->save (probe.instance.plugin, &full));
}

// Walks one instance through inactive, active, inactive and active again, checking which calls are
// refused in each state.
TEST (ClapWrapper, ActivationFollowsTheLifecycle)
{
    Probe probe;
    auto* plugin = probe.instance.plugin;
    AudioBlock block (16);
    InputEvents in;
    OutputEvents out;

    EXPECT_EQ (plugin->process (plugin, &block.process (in, out)), CLAP_PROCESS_ERROR)
        << "processing before activation";
    probe.activate();
    EXPECT_FALSE (plugin->activate (plugin, 48000.0, 1, 512)) << "activated twice";
    EXPECT_FALSE (probe.instance.portsConfig->select (plugin, 1)) << "ports changed while active";
    plugin->stop_processing (plugin);
    plugin->deactivate (plugin);
    EXPECT_EQ (plugin->process (plugin, &block.process (in, out)), CLAP_PROCESS_ERROR);
    // Reactivation uses another sample rate and a smaller block limit than the first time; an
    // earlier activation must not tie the plug-in to its old settings.
    EXPECT_TRUE (plugin->activate (plugin, 44100.0, 1, 256));
    EXPECT_EQ (plugin->process (plugin, &block.process (in, out)), CLAP_PROCESS_TAIL);
    plugin->deactivate (plugin);
}

TEST (ClapWrapper, InstancesOutliveEachOther)
{
    // The framework's runtime and message loop are shared by the module's
    // instances: the last one standing still gets its edits to the host.
    auto first = std::make_unique<Probe>();
    Probe second;
    // Destroyed while `second` is alive and before its edit is triggered, so the edit has to run
    // on what the remaining instance keeps going. The unique_ptr makes this order possible, since
    // plain locals would be destroyed in reverse.
    first.reset();

    second.set (second.poke, 1.0);
    ASSERT_TRUE (second.host.runUntil ([&] { return second.host.flushRequests > 0; }, 3000ms));

    OutputEvents out;
    InputEvents none;
    second.instance.params->flush (second.instance.plugin, none.get(), out.get());
    // The begin, value and end of one gesture.
    EXPECT_EQ (out.size(), 3u);
}

TEST (ClapWrapper, OddHostBuffersAreHandledSafely)
{
    // Hosts that pass fewer inputs, no inputs or more outputs than the ports
    // declare: missing inputs read as silence, extra outputs are cleared.
    struct Case
    {
        const char* name;
        uint32_t inputs;
        uint32_t inputPorts;
        uint32_t outputs;
    };
    const Case cases[] = {
        { "no input port", 0, 0, 2 },
        { "mono input on the stereo port", 1, 1, 2 },
        { "four outputs", 2, 1, 4 },
        { "one output", 2, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Probe probe;
        probe.activate();
        constexpr uint32_t frames = 32;
        std::vector<std::vector<float>> in (2, std::vector<float> (frames, 1.0f));
        // Starts at 7.0, a value the processor should not produce here, so it can be told apart
        // from both sound (1.0) and cleared silence (0.0). Four channels are allocated in every
        // case, whatever count the host declares.
        std::vector<std::vector<float>> out (4, std::vector<float> (frames, 7.0f));
        float* inPointers[] = { in[0].data(), in[1].data() };
        float* outPointers[] = { out[0].data(), out[1].data(), out[2].data(), out[3].data() };
        // Declares only `c.inputs` channels although the pointer array has two. The second one
        // holds 1.0 too, so a read beyond the declared count would turn up as sound where silence
        // is expected.
        clap_audio_buffer inBuffer { inPointers, nullptr, c.inputs, 0, 0 };
        clap_audio_buffer outBuffer { outPointers, nullptr, c.outputs, 0, 0 };
        InputEvents none;
        OutputEvents events;

        clap_process call {};
        call.steady_time = -1;
        call.frames_count = frames;
        call.audio_inputs = &inBuffer;
        call.audio_inputs_count = c.inputPorts;
        call.audio_outputs = &outBuffer;
        call.audio_outputs_count = 1;
        call.in_events = none.get();
        call.out_events = events.get();
        // Without an input port the plug-in sees silence and reports its tail; in the other cases
        // sound goes in and it continues.
        ASSERT_EQ (probe.instance.plugin->process (probe.instance.plugin, &call),
                   c.inputPorts == 0 ? CLAP_PROCESS_TAIL : CLAP_PROCESS_CONTINUE);

        for (uint32_t ch = 0; ch < c.outputs; ++ch)
        {
            // An output carries sound if its input channel exists and it is one of the first two.
            // A mono input on the stereo port thus feeds the left output alone, unlike the mono
            // configuration, which feeds both. With four outputs, channels 2 and 3 must be 0.0.
            const bool fed = c.inputPorts > 0 && ch < c.inputs && ch < 2;
            for (uint32_t i = 0; i < frames; ++i)
                ASSERT_EQ (out[ch][i], fed ? 1.0f : 0.0f) << "channel " << ch << " sample " << i;
        }

        // For "one output" this checks that channels 1 to 3 still hold 7.0; with four outputs
        // there is nothing left to check.
        for (uint32_t ch = c.outputs; ch < 4; ++ch)
            EXPECT_EQ (out[ch][0], 7.0f) << "wrote beyond the host's channels";
    }
}
