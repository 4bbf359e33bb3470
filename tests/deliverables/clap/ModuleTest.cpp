// The product's module "Tarnwick Reverb.clap" as a host sees it.

#include "ProductModule.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>

using namespace testhost;
using namespace std::chrono_literals;

namespace
{
constexpr const char* pluginId = "com.tarnwick.reverb";
// The sample counts below assume this rate: 960 samples are 20 ms, 264000 are 5.5 s.
constexpr double rate = 48000.0;

Module& module() { return productModule(); }
const clap_plugin_entry& entry() { return productEntry(); }

// A host and one initialised reverb in it. Nothing is activated yet, so tests can work with
// parameters, ports and state first and call activate only when they need sound.
struct Reverb
{
    explicit Reverb (HostOptions options = {}) : host (options), instance (entry(), host, pluginId)
    {
        // Thrown because gtest's ASSERT macros cannot leave a constructor. The test fails before
        // it uses an instance that is not ready.
        if (! instance.initialised)
            throw std::runtime_error ("the reverb did not initialise");
    }

    void activate (uint32_t maxFrames = 512)
    {
        // A failed ASSERT returns from this method only; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE (instance.plugin->activate (instance.plugin, rate, 1, maxFrames));
        ASSERT_TRUE (instance.plugin->start_processing (instance.plugin));
    }

    // Processes one block and hands back the status. The events the plug-in sends out are dropped
    // with the local list, so a test that needs them has to call process itself.
    clap_process_status run (AudioBlock& block, InputEvents& in, const clap_event_transport* transport = nullptr)
    {
        OutputEvents out;
        return instance.plugin->process (instance.plugin, &block.process (in, out, transport));
    }

    // Built before the instance, which takes it, and destroyed after it. Swapping the two members
    // would leave the plug-in with a dead host.
    Host host;
    Instance instance;
};

// The order matters: entry i is compared with the parameter at index i. A parameter that is added,
// moved or renamed has to change here as well.
const char* const layoutNames[] = {
    "Mode",       "Plate decay",     "Hall decay", "Ambience decay", "Room decay",    "Pre-delay",        "Plate tone",
    "Hall tone",  "Ambience tone",   "Room tone",  "Density",        "Mod",           "Low cut",          "Mix",
    "Low cut on", "Low-pass on",     "Low-pass",   "Low-pass slope", "Low cut slope", "Bass decay",       "Width",
    "Bass mono",  "Bass mono below", "De-ess",     "De-ess low",     "De-ess high",   "De-ess threshold", "Bypass",
};

// Every parameter's value in the host's domain.
std::vector<double> valuesOf (const Instance& p)
{
    // The values come in index order, the same order in which setValues asks for them, so a list
    // read from one instance can be written to another.
    std::vector<double> values;
    for (uint32_t i = 0; i < p.params->count (p.plugin); ++i)
    {
        clap_param_info info {};
        p.params->get_info (p.plugin, i, &info);
        values.push_back (p.value (info.id));
    }
    return values;
}

// Sets the parameters as a host does, through events.
void setValues (Reverb& r, const std::function<double (const clap_param_info&)>& valueFor)
{
    // Collects one event per parameter and hands them over in a single flush, with no audio
    // processed. valueFor is called exactly once per parameter, in index order, and callers may
    // count on that.
    auto& p = r.instance;
    InputEvents in;
    for (uint32_t i = 0; i < p.params->count (p.plugin); ++i)
    {
        clap_param_info info {};
        p.params->get_info (p.plugin, i, &info);
        in.paramValue (0, info.id, valueFor (info));
    }
    OutputEvents out;
    p.params->flush (p.plugin, in.get(), out.get());
}

void randomise (Reverb& r, std::mt19937& random)
{
    // Stepped parameters draw whole numbers with both ends included, the others any value in their
    // range. Each parameter takes its draw from the generator in turn, so the same seed sets the
    // same values.
    setValues (r, [&] (const clap_param_info& info) {
        if ((info.flags & CLAP_PARAM_IS_STEPPED) != 0)
            return (double)std::uniform_int_distribution<int> ((int)info.min_value, (int)info.max_value) (random);
        return std::uniform_real_distribution<double> (info.min_value, info.max_value) (random);
    });
}

void fillNoise (AudioBlock& block, uint32_t frames, std::mt19937& random)
{
    // Half of full scale, and a separate draw for each sample of each channel, so left and right
    // differ.
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < frames; ++i)
            block.in (c)[i] = noise (random);
}

// Sixteen blocks of noise, long enough for the longest pre-delay.
std::vector<float> render (Reverb& r)
{
    // The seed is fixed so that every call feeds the same noise. Only then can the output of two
    // instances be compared sample by sample.
    std::mt19937 random (99);
    std::vector<float> out;
    // 16 x 512 = 8192 samples, about 171 ms at 48 kHz. The result holds 512 samples of the first
    // channel, then 512 of the second, block after block.
    for (int round = 0; round < 16; ++round)
    {
        AudioBlock block (512);
        fillNoise (block, 512, random);
        InputEvents none;
        r.run (block, none);
        for (uint32_t c = 0; c < 2; ++c)
            out.insert (out.end(), block.out (c), block.out (c) + 512);
    }
    return out;
}

// Sum of squares over [from, to); an empty range gives 0.
double energy (const float* samples, uint32_t from, uint32_t to)
{
    double sum = 0.0;
    for (uint32_t i = from; i < to; ++i)
        sum += double (samples[i]) * samples[i];
    return sum;
}
} // namespace

// Looks up one plug-in factory function and one mangled JUCE method by name. Both must stay
// hidden, because names exported by one module can collide with those of another in the same host
// process.
TEST (ClapModule, ExportsOnlyItsEntry)
{
    ASSERT_NE (module().entry(), nullptr) << module().error();
    EXPECT_TRUE (clap_version_is_compatible (module().entry()->clap_version));
    EXPECT_EQ (module().entry()->clap_version.major, 1u);
    EXPECT_EQ (module().entry()->clap_version.minor, 2u);
    EXPECT_EQ (module().symbol ("createPluginFilter"), nullptr);
    EXPECT_EQ (module().symbol ("_ZN4juce14MessageManager11getInstanceEv"), nullptr);
}

// Pins what a host shows and stores about the plug-in. The id matters most: hosts keep it in their
// sessions to find the plug-in again.
TEST (ClapModule, DescribesTheReverb)
{
    auto* factory = static_cast<const clap_plugin_factory*> (entry().get_factory (CLAP_PLUGIN_FACTORY_ID));
    ASSERT_NE (factory, nullptr);
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);

    const auto* d = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_TRUE (clap_version_is_compatible (d->clap_version));
    EXPECT_STREQ (d->id, "com.tarnwick.reverb");
    EXPECT_STREQ (d->name, "Reverb");
    EXPECT_STREQ (d->vendor, "Tarnwick");
    EXPECT_STREQ (d->version, TARNWICK_PROJECT_VERSION);

    std::vector<std::string> features;
    // The list has no length; a null pointer ends it.
    for (auto* f = d->features; *f != nullptr; ++f)
        features.push_back (*f);
    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "reverb", "stereo" }));
}

// Every create_plugin call differs from a valid one in a single argument, so each refusal has one
// possible cause.
TEST (ClapModule, FactoryRefusesWhatItDoesNotKnow)
{
    auto* factory = static_cast<const clap_plugin_factory*> (entry().get_factory (CLAP_PLUGIN_FACTORY_ID));
    ASSERT_NE (factory, nullptr);
    Host host;
    // A copy of a working host with only its version changed. CLAP counts versions below 1.0.0 as
    // incompatible.
    clap_host oldHost = *host.get();
    oldHost.clap_version = { 0, 9, 0 };

    EXPECT_EQ (entry().get_factory ("clap.unknown-factory"), nullptr);
    EXPECT_EQ (entry().get_factory (nullptr), nullptr);
    // There is one plug-in, so index 1 is the first one out of range.
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);
    EXPECT_EQ (factory->create_plugin (factory, host.get(), "com.tarnwick.other"), nullptr);
    EXPECT_EQ (factory->create_plugin (factory, host.get(), nullptr), nullptr);
    EXPECT_EQ (factory->create_plugin (factory, nullptr, pluginId), nullptr);
    EXPECT_EQ (factory->create_plugin (factory, &oldHost, pluginId), nullptr);
}

// Hosts probe for what they know and pass empty lists where they have none;
// each answer must be a plain "no", never a crash or a stray pointer.
TEST (ClapModule, AnswersAHostsProbingWithoutHarm)
{
    Reverb reverb;
    auto& p = reverb.instance;

    // Several entries are near misses, such as "clap.param" without its last letter or a known id
    // with "/2" added. An id has to match as a whole; a shared beginning is not enough.
    const std::initializer_list<const char*> notOffered { "clap.gui/2",    "clap.note-ports", "clap.render",
                                                          "clap.params/2", "clap.param",      "",
                                                          nullptr };

    for (const char* id : notOffered)
        EXPECT_EQ (p.plugin->get_extension (p.plugin, id), nullptr) << (id != nullptr ? id : "null");

    // The window is offered, embedded in X11 only; asking costs nothing before create.
    ASSERT_NE (p.gui, nullptr);
    EXPECT_FALSE (p.gui->is_api_supported (p.plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (p.gui->is_api_supported (p.plugin, "wayland", false));
    EXPECT_FALSE (p.gui->is_api_supported (p.plugin, nullptr, false));
    // Marks the variable, so that a failing get_size that writes to it shows.
    uint32_t w = 7, h = 7;
    EXPECT_FALSE (p.gui->get_size (p.plugin, &w, &h));
    EXPECT_EQ (w, 7u);
    EXPECT_FALSE (p.gui->set_parent (p.plugin, nullptr));
    EXPECT_FALSE (p.gui->show (p.plugin));
    // There was no create, so destroy has nothing to remove and must simply return.
    p.gui->destroy (p.plugin);

    const clap_id unknown = 0x7e57u; // no parameter's id
    // Lies outside every parameter's range, which starts at 0, so the check further down shows
    // whether a refused call wrote to it.
    double v = -1.0;
    char text[8] = "unset";
    clap_param_info info {};
    EXPECT_FALSE (p.params->get_info (p.plugin, p.params->count (p.plugin), &info));
    EXPECT_FALSE (p.params->get_value (p.plugin, unknown, &v));
    EXPECT_FALSE (p.params->value_to_text (p.plugin, unknown, 0.5, text, sizeof (text)));
    EXPECT_FALSE (p.params->text_to_value (p.plugin, unknown, "0.5", &v));
    EXPECT_DOUBLE_EQ (v, -1.0);

    // A short buffer gets a terminated beginning of the text.
    const auto preDelay = p.idOf ("Pre-delay");
    // Four bytes hold three characters and the terminator: "10 ms" is cut to "10 ".
    ASSERT_TRUE (p.params->value_to_text (p.plugin, preDelay, p.value (preDelay), text, 4));
    EXPECT_STREQ (text, "10 ");

    // Flush with no lists at all, before and while processing.
    p.params->flush (p.plugin, nullptr, nullptr);
    reverb.activate();
    p.params->flush (p.plugin, nullptr, nullptr);

    AudioBlock block (32);
    InputEvents none;
    OutputEvents out;
    auto& call = block.process (none, out);
    // process gets the same treatment: a valid call whose two event lists are taken away
    // afterwards.
    call.in_events = nullptr;
    call.out_events = nullptr;
    EXPECT_EQ (p.plugin->process (p.plugin, &call), CLAP_PROCESS_TAIL) << "silence in, within the tail";
}

// Walks the count up and down and uses get_factory as the probe: it must give a factory while the
// count is above zero and null otherwise.
TEST (ClapModule, EntryCountsInitAndDeinit)
{
    // A private copy has a count of its own. The module the other tests share is already
    // initialised, which would hide a wrong count here.
    auto own = Module::privateCopy (TARNWICK_CLAP_MODULE);
    auto* e = own->entry();
    ASSERT_NE (e, nullptr) << own->error();

    // The count must stay at zero and not fall below it, or the first init after this would not
    // bring it up to one.
    e->deinit(); // without init: harmless
    EXPECT_EQ (e->get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr) << "a factory before init";
    ASSERT_TRUE (e->init (TARNWICK_CLAP_MODULE));
    ASSERT_TRUE (e->init (TARNWICK_CLAP_MODULE));
    // Two inits less one deinit leave one, so the factory must still be there.
    e->deinit();
    EXPECT_NE (e->get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr) << "the second init was not counted";
    e->deinit();
    EXPECT_EQ (e->get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr) << "a factory after the last deinit";
    // Reaching zero is not the end: the module has to start again after a complete shutdown.
    ASSERT_TRUE (e->init (TARNWICK_CLAP_MODULE));
    EXPECT_NE (e->get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr);
    e->deinit();
}

// Switches between the two port layouts and checks the ports after each switch. The plug-in is
// never activated here, as CLAP lets a host change the layout only while it is inactive.
TEST (ClapModule, OffersStereoOutputAndMonoOrStereoInput)
{
    Reverb reverb;
    auto& p = reverb.instance;
    ASSERT_NE (p.ports, nullptr);
    ASSERT_EQ (p.ports->count (p.plugin, true), 1u);
    ASSERT_EQ (p.ports->count (p.plugin, false), 1u);

    struct Expect
    {
        bool input;
        const char* name;
        uint32_t channels;
        const char* type;
    };

    // Checks the single port of one direction, and that index 1 is refused there.
    auto check = [&] (Expect x) {
        clap_audio_port_info info {};
        ASSERT_TRUE (p.ports->get (p.plugin, 0, x.input, &info));
        EXPECT_STREQ (info.name, x.name);
        EXPECT_EQ (info.channel_count, x.channels);
        EXPECT_STREQ (info.port_type, x.type);
        EXPECT_TRUE (info.flags & CLAP_AUDIO_PORT_IS_MAIN);
        EXPECT_FALSE (p.ports->get (p.plugin, 1, x.input, &info));
    };

    check ({ true, "Input", 2, CLAP_PORT_STEREO });
    check ({ false, "Output", 2, CLAP_PORT_STEREO });

    ASSERT_NE (p.portsConfig, nullptr);
    ASSERT_EQ (p.portsConfig->count (p.plugin), 2u);
    // An unknown layout is refused before any valid one is chosen.
    EXPECT_FALSE (p.portsConfig->select (p.plugin, 99));
    // Layout 1 narrows the input to mono and leaves the output in stereo; layout 0 brings the
    // stereo input back.
    ASSERT_TRUE (p.portsConfig->select (p.plugin, 1));
    check ({ true, "Input", 1, CLAP_PORT_MONO });
    check ({ false, "Output", 2, CLAP_PORT_STEREO });
    ASSERT_TRUE (p.portsConfig->select (p.plugin, 0));
    check ({ true, "Input", 2, CLAP_PORT_STEREO });
}

TEST (ClapModule, ListsEveryParameterWithItsKind)
{
    Reverb reverb;
    auto& p = reverb.instance;
    // Stops the test here if the count differs, because the loop indexes layoutNames up to 28.
    ASSERT_EQ (p.params->count (p.plugin), 28u);

    // Each value is the highest step, not the number of steps: "Mode" with 3 takes 0, 1, 2 and 3.
    // A parameter missing from this map is expected to be continuous, from 0 to 1.
    const std::map<std::string, double> stepped {
        { "Mode", 3 },          { "Low cut on", 1 }, { "Low-pass on", 1 }, { "Low-pass slope", 2 },
        { "Low cut slope", 2 }, { "Bass mono", 1 },  { "De-ess", 1 },      { "Bypass", 1 },
    };

    std::set<clap_id> ids;

    for (uint32_t i = 0; i < 28; ++i)
    {
        clap_param_info info {};
        ASSERT_TRUE (p.params->get_info (p.plugin, i, &info));
        SCOPED_TRACE (layoutNames[i]);
        EXPECT_STREQ (info.name, layoutNames[i]);
        EXPECT_TRUE (info.flags & CLAP_PARAM_IS_AUTOMATABLE);
        // Holds in both directions: "Bypass" carries the flag, and no other parameter does.
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_BYPASS) != 0, std::string (info.name) == "Bypass");

        auto step = stepped.find (info.name);
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, step != stepped.end());
        EXPECT_DOUBLE_EQ (info.min_value, 0.0);
        EXPECT_DOUBLE_EQ (info.max_value, step != stepped.end() ? step->second : 1.0);
        // Nothing has touched this instance, so each value must still be the default it reports.
        EXPECT_DOUBLE_EQ (p.value (info.id), info.default_value);
        ids.insert (info.id);
    }

    // The set drops duplicates, so 28 entries mean that no two parameters share an id.
    EXPECT_EQ (ids.size(), 28u);
}

// Checks the texts in both directions: what the defaults look like, and what a user may type for a
// value.
TEST (ClapModule, ShowsAndReadsTheParametersOwnTexts)
{
    Reverb reverb;
    auto& p = reverb.instance;

    struct Default
    {
        const char* name;
        const char* text;
    };
    // Checks the defaults and their format together. The number of decimals is part of it: "8.00
    // kHz" for the low-pass, but "5.0 kHz" for the plate tone.
    const Default defaults[] = {
        { "Mode", "Plate" },         { "Plate decay", "2.0 s" },   { "Pre-delay", "10 ms" },
        { "Plate tone", "5.0 kHz" }, { "Density", "100 %" },       { "Low cut", "150 Hz" },
        { "Mix", "30 %" },           { "Low-pass", "8.00 kHz" },   { "Low cut slope", "12 dB/oct" },
        { "Bass decay", "x1.0" },    { "De-ess low", "5.00 kHz" }, { "De-ess threshold", "-45.0 dB" },
        { "Bypass", "Off" },
    };

    for (const auto& d : defaults)
    {
        const auto id = p.idOf (d.name);
        EXPECT_EQ (p.text (id, p.value (id)), d.text) << d.name;
    }

    struct Typed
    {
        const char* name;
        const char* typed;
        const char* shown;
    };
    // Typed text may be shorter than the text shown. For the low-pass "5k" gives 5.00 kHz and a
    // bare "2.5" gives 2.50 kHz; for the bass decay the x may stand before or after the number.
    const Typed typed[] = {
        { "Plate tone", "off", "Off" },    { "Low-pass", "5k", "5.00 kHz" },
        { "Low-pass", "2.5", "2.50 kHz" }, { "Bass decay", "x1.5", "x1.5" },
        { "Bass decay", "0.5x", "x0.5" },  { "De-ess low", "3", "3.00 kHz" },
        { "Mode", "Room", "Room" },        { "Low-pass slope", "24 dB/oct", "24 dB/oct" },
    };

    for (const auto& t : typed)
    {
        const auto id = p.idOf (t.name);
        // An impossible start value, so that a call which returns true but writes nothing does not
        // pass unnoticed.
        double v = -1.0;
        ASSERT_TRUE (p.params->text_to_value (p.plugin, id, t.typed, &v)) << t.name;
        EXPECT_EQ (p.text (id, v), t.shown) << t.name << " typed as " << t.typed;
    }
}

// Compares texts, not values: a text is rounded, so the value read back may differ slightly, but
// it has to show as the same text again.
TEST (ClapModule, EveryTextReadsBackToItself)
{
    Reverb reverb;
    auto& p = reverb.instance;

    for (uint32_t i = 0; i < p.params->count (p.plugin); ++i)
    {
        clap_param_info info {};
        ASSERT_TRUE (p.params->get_info (p.plugin, i, &info));

        for (double x : { 0.0, 0.37, 0.5, 1.0 })
        {
            // Places x within the parameter's range and rounds it for stepped ones. For "Low-pass
            // slope", 0.37 of 2 is 0.74 and becomes step 1.
            double v = info.min_value + x * (info.max_value - info.min_value);
            if (info.flags & CLAP_PARAM_IS_STEPPED)
                v = std::round (v);

            const auto shown = p.text (info.id, v);
            double back = -1.0;
            ASSERT_TRUE (p.params->text_to_value (p.plugin, info.id, shown.c_str(), &back)) << info.name;
            EXPECT_EQ (p.text (info.id, back), shown) << info.name << " at " << v;
        }
    }
}

// Saves and loads through streams that pass at most seven bytes per call, so the plug-in has to
// loop until everything is through and cannot count on one large read or write.
TEST (ClapModule, StateTravelsThroughSevenByteStreams)
{
    Reverb a;
    const auto mix = a.instance.idOf ("Mix");
    const auto mode = a.instance.idOf ("Mode");
    const auto bypass = a.instance.idOf ("Bypass");
    {
        InputEvents in;
        // Values that a fresh instance does not have, where the mix is at 30 % and bypass is off.
        // Otherwise b would pass without loading anything.
        in.paramValue (0, mix, 0.8);
        in.paramValue (0, mode, 2.0);
        in.paramValue (0, bypass, 1.0);
        OutputEvents out;
        a.instance.params->flush (a.instance.plugin, in.get(), out.get());
    }
    const auto saved = a.instance.save (7);

    Reverb b;
    ASSERT_TRUE (b.instance.load (saved, 7));

    for (uint32_t i = 0; i < 28; ++i)
    {
        clap_param_info info {};
        ASSERT_TRUE (a.instance.params->get_info (a.instance.plugin, i, &info));
        // Covers all parameters, not only the three that were changed, with a small tolerance for
        // the continuous ones.
        EXPECT_NEAR (b.instance.value (info.id), a.instance.value (info.id), 1e-6) << info.name;
    }

    EXPECT_NEAR (b.instance.value (mix), 0.8, 1e-6);
    EXPECT_DOUBLE_EQ (b.instance.value (mode), 2.0);
    EXPECT_DOUBLE_EQ (b.instance.value (bypass), 1.0);
}

// Each kind of damaged state must make load return false and leave the instance exactly as it was,
// checked by saving again and comparing byte for byte.
TEST (ClapModule, GarbageStateIsRefusedAndChangesNothing)
{
    Reverb reverb;
    auto& p = reverb.instance;
    const auto before = p.save();
    std::mt19937 random (7);
    std::vector<unsigned char> noise (3000);
    for (auto& b : noise)
        b = (unsigned char)random();

    // A real state that lacks its last 20 bytes, so its beginning looks right.
    auto cut = before;
    cut.resize (cut.size() - 20);

    // Well-formed, but with no state to take: the switches are not taken either.
    const std::string bare = R"(<ReverbState version="1" bypass="1" mixLock="1" wetOnly="1"/>)";
    // Built by hand in the layout of a real state: four marker bytes, the length of the text as
    // four bytes with the lowest first, the text, and a closing zero that the length does not
    // include. The 61 characters of bare give 61, 0, 0, 0.
    std::vector<unsigned char> switchesAlone { 'V', 'C', '2', '!' };
    for (int i = 0; i < 4; ++i)
        switchesAlone.push_back ((unsigned char)(bare.size() >> (8 * i)));
    switchesAlone.insert (switchesAlone.end(), bare.begin(), bare.end());
    switchesAlone.push_back (0);

    // The third entry claims a text of 2147483647 bytes and brings none, so the length must be
    // checked against the data before it is used.
    for (const auto& bad :
         { noise, cut, std::vector<unsigned char> { 'V', 'C', '2', '!', 255, 255, 255, 127 }, switchesAlone })
    {
        EXPECT_FALSE (p.load (bad));
        // Checked after each entry, so a change is pinned to the state that caused it.
        EXPECT_EQ (p.save(), before);
    }
}

// A stream longer than the largest block the plug-in takes (the magic, the
// length, 1 MiB of text and the zero) is refused one byte past that block,
// however long the stream would go on.
TEST (ClapModule, AStreamBeyondTheLargestStateIsReadOneBytePastIt)
{
    constexpr uint64_t largestBlock = 8 + (1u << 20) + 1;
    Reverb reverb;
    auto& p = reverb.instance;
    const auto before = p.save();

    struct Endless
    {
        clap_istream stream {};
        uint64_t served = 0;
    } endless;
    endless.stream.ctx = &endless;
    endless.stream.read = [] (const clap_istream* s, void* buffer, uint64_t size) -> int64_t {
        auto& e = *static_cast<Endless*> (s->ctx);
        std::memset (buffer, 'x', (size_t)size);
        e.served += size;
        return (int64_t)size;
    };

    EXPECT_FALSE (p.state->load (p.plugin, &endless.stream));
    EXPECT_EQ (endless.served, largestBlock + 1);
    EXPECT_EQ (p.save(), before);
}

// A host that loads on a thread other than its main thread (as a validator
// does with other formats): the values are in force when load returns, and
// the host hears of them on its main thread.
TEST (ClapModule, StateLoadedOffTheMainThreadIsInForceWhenLoadReturns)
{
    // Ten different sets of random values, each repeatable by its seed, which SCOPED_TRACE adds to
    // a failure.
    for (int seed = 1; seed <= 10; ++seed)
    {
        SCOPED_TRACE (seed);
        std::mt19937 random ((unsigned)seed);
        Reverb a;
        randomise (a, random);
        const auto saved = a.instance.save();
        const auto expected = valuesOf (a.instance);

        Reverb b;
        // Continues with the same generator, so b starts from other values than a and has to take
        // over all of them.
        randomise (b, random);
        bool loaded = false;
        std::vector<double> seen;
        // The values are read on the loading thread right after load, before the main thread's
        // loop has run. The join comes before loaded and seen are looked at, so they need no lock.
        std::thread ([&] {
            loaded = b.instance.load (saved);
            seen = valuesOf (b.instance);
        }).join();
        EXPECT_TRUE (loaded);
        EXPECT_EQ (seen, expected);

        // The notice may come only once the main thread runs its loop, so the test waits for it
        // here instead of expecting it after the join.
        EXPECT_TRUE (b.host.runUntil ([&] { return b.host.rescans > 0; }, 2000ms));
        // Work that is still queued gets time to run. It must not bring back the values b had
        // before the load.
        b.host.runFor (50ms);
        EXPECT_EQ (valuesOf (b.instance), expected);
        EXPECT_EQ (b.instance.save(), saved);
        EXPECT_FALSE (b.host.callFromWrongThread);
    }
}

// Compares three instances fed with the same noise: one restored from a state, one given the same
// settings through events, and one with different settings as a control.
TEST (ClapModule, FirstProcessAfterAnOffThreadLoadRendersTheRestoredSettings)
{
    std::mt19937 random (21);
    Reverb source;
    randomise (source, random);
    const auto saved = source.instance.save();
    // Read in index order, which is what lets the counter below give each parameter its own value.
    const auto settings = valuesOf (source.instance);

    // A host restores a session and renders at once.
    Reverb restored;
    restored.activate();
    randomise (restored, random);
    // The host's loop does not run between this load and the first block, so the audio cannot
    // depend on anything the main thread would do later.
    std::thread ([&] { EXPECT_TRUE (restored.instance.load (saved)); }).join();

    Reverb fresh;
    fresh.activate();
    size_t next = 0;
    // setValues asks once per parameter in index order, so next moves in step with the list.
    setValues (fresh, [&] (const clap_param_info&) { return settings[next++]; });

    Reverb stale;
    stale.activate();
    randomise (stale, random);

    // Compared sample for sample. A parameter that arrives late, or glides from its old value in
    // only one of the two, makes them differ.
    const auto expected = render (fresh);
    EXPECT_EQ (render (restored), expected);
    // Without this control, an output that ignored the settings would pass the comparison above.
    EXPECT_NE (render (stale), expected) << "the settings make a difference";
}

TEST (ClapModule, ReportsNoLatencyAndItsTail)
{
    Reverb reverb;
    reverb.activate();
    ASSERT_NE (reverb.instance.latency, nullptr);
    ASSERT_NE (reverb.instance.tail, nullptr);
    EXPECT_EQ (reverb.instance.latency->get (reverb.instance.plugin), 0u);
    EXPECT_EQ (reverb.instance.tail->get (reverb.instance.plugin), 264000u); // 5.5 s at the defaults

    // A longer decay: the host hears of the longer tail.
    AudioBlock block (64);
    InputEvents in;
    // The change falls inside the 64-sample block, so the new tail must be worked out while audio
    // is processed.
    in.paramValue (10, reverb.instance.idOf ("Plate decay"), 1.0); // 10 s
    // No sound has gone in, so the status is the tail and not continue.
    ASSERT_EQ (reverb.run (block, in), CLAP_PROCESS_TAIL);
    // One change, one notice. The counter is read with load() because process may report from the
    // audio thread.
    EXPECT_EQ (reverb.host.tailChanges.load(), 1);
    // 1224000 / 48000 = 25.5 s: the tail grows with the decay and must already be up to date when
    // the host asks after the notice.
    EXPECT_EQ (reverb.instance.tail->get (reverb.instance.plugin), 1224000u); // 25.5 s
}

// Runs the same impulse through two instances, one with separate buffers and one whose input and
// output are the same memory. Writing output over input that is still needed would make the two
// differ.
TEST (ClapModule, ImpulseRingsTheSameInSeparateAndSharedBuffers)
{
    Reverb separate, shared;
    separate.activate();
    shared.activate();
    std::vector<float> a, b;

    for (int round = 0; round < 40; ++round)
    {
        // The last argument makes y share its memory. Both blocks are new in every round, since
        // the shared one has its input overwritten by the output.
        AudioBlock x (480), y (480, 2, true);
        x.in (0)[0] = x.in (1)[0] = y.in (0)[0] = y.in (1)[0] = round == 0 ? 1.0f : 0.0f;
        InputEvents none;
        // Sound in, then the tail rings in silence.
        const auto expected = round == 0 ? CLAP_PROCESS_CONTINUE : CLAP_PROCESS_TAIL;
        ASSERT_EQ (separate.run (x, none), expected);
        ASSERT_EQ (shared.run (y, none), expected);
        a.insert (a.end(), x.out (0), x.out (0) + 480);
        b.insert (b.end(), y.out (0), y.out (0) + 480);
    }

    EXPECT_EQ (a, b);
    // Two silent outputs would be equal too. The sum starts at sample 4800, 0.1 s after the
    // impulse, where only reverb can be left.
    EXPECT_GT (energy (a.data(), 4800, (uint32_t)a.size()), 1e-6) << "no reverb tail after 0.1 s";

    // A call with zero frames is allowed. It must touch no samples and still report the tail that
    // is ringing.
    AudioBlock empty (0);
    InputEvents none;
    EXPECT_EQ (separate.run (empty, none), CLAP_PROCESS_TAIL);
}

// Feeds noise without a pause and switches the bypass on in the middle of the second block. The
// output must be the reverb up to the event and, once the crossfade has ended, the exact input.
TEST (ClapModule, BypassEventGivesTheInputBackAfterTheCrossfade)
{
    Reverb reverb;
    reverb.activate (1024);
    const auto bypass = reverb.instance.idOf ("Bypass");
    std::mt19937 random (3);

    for (int round = 0; round < 4; ++round)
    {
        AudioBlock block (1024);
        fillNoise (block, 1024, random);

        InputEvents in;
        if (round == 1)
            in.paramValue (100, bypass, 1.0);
        ASSERT_EQ (reverb.run (block, in), CLAP_PROCESS_CONTINUE);

        for (uint32_t c = 0; c < 2; ++c)
        {
            // The crossfade of 960 samples (20 ms) starts at the event, sample 100 of round 1.
            const int64_t exactFrom = 1024 + 100 + 960 - 1024 * (int64_t)round;
            // The input must come back from sample 2084 of the whole run. In round 0 that lies
            // beyond the block and in round 1 at index 1060, so nothing is compared. Round 2
            // compares from index 36, and round 3, where the result is negative, from 0.
            for (int64_t i = std::max<int64_t> (exactFrom, 0); i < 1024; ++i)
                ASSERT_EQ (block.out (c)[i], block.in (c)[i]) << "round " << round << " sample " << i;

            if (round == 1)
            {
                // The 100 samples before the event must still differ from the input, or the bypass
                // was applied to the whole block and not at its sample.
                EXPECT_NE (std::vector<float> (block.out (c), block.out (c) + 100),
                           std::vector<float> (block.in (c), block.in (c) + 100))
                    << "bypassed before the event";
            }
        }
    }
}

// Two instances ring from the same impulse under a stopped transport. One of them sees the
// transport start in round 10 and has to lose its tail, while the other shows that the tail would
// have gone on.
TEST (ClapModule, TransportStartClearsTheOldTail)
{
    Reverb stays, starts;
    stays.activate();
    starts.activate();
    const auto stopped = makeTransport (0, 0, 0.0);
    const auto playing = makeTransport (0, CLAP_TRANSPORT_IS_PLAYING, 0.0);
    double stayed = 0.0, started = 0.0, startedEarly = 0.0;

    for (int round = 0; round < 20; ++round)
    {
        AudioBlock x (480), y (480);
        x.in (0)[0] = x.in (1)[0] = y.in (0)[0] = y.in (1)[0] = round == 0 ? 1.0f : 0.0f;
        InputEvents none;
        const auto expected = round == 0 ? CLAP_PROCESS_CONTINUE : CLAP_PROCESS_TAIL;
        ASSERT_EQ (stays.run (x, none, &stopped), expected);
        // The status stays at tail after the start as well: the plug-in goes by the input and the
        // tail length, not by the reverb having been cleared.
        ASSERT_EQ (starts.run (y, none, round < 10 ? &stopped : &playing), expected);

        // The round of the start is kept out of both sums, because the old tail is still fading
        // out there. Only what follows has to be silent.
        if (round == 10)
            startedEarly = energy (y.out (0), 0, 480);
        else if (round > 10)
        {
            stayed += energy (x.out (0), 0, 480) + energy (x.out (1), 0, 480);
            started += energy (y.out (0), 0, 480) + energy (y.out (1), 0, 480);
        }
    }

    EXPECT_GT (startedEarly, 0.0) << "the old tail should fade out, not stop";
    EXPECT_GT (stayed, 1e-6);
    // A million times below the limit that the other instance has to exceed, so the two cannot be
    // confused.
    EXPECT_LT (started, 1e-12) << "the tail went on after the transport started";
}

// Goes through the whole cycle of sound, ringing tail, sleep and sound again, and watches the
// status, which tells a host whether it may stop calling process.
TEST (ClapModule, SilenceAfterTheTailLetsTheHostSleepUntilSoundComesBack)
{
    Reverb reverb;
    reverb.activate (512);
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    // One block of noise or silence. Without sound the loops do not run and the input stays as
    // AudioBlock made it. The first channel's output is copied only if the caller wants it.
    const auto run = [&] (bool sound, std::vector<float>* output = nullptr) {
        AudioBlock block (512);
        for (uint32_t c = 0; c < 2 && sound; ++c)
            for (uint32_t i = 0; i < 512; ++i)
                block.in (c)[i] = noise (random);
        InputEvents none;
        const auto status = reverb.run (block, none);
        if (output != nullptr)
            output->assign (block.out (0), block.out (0) + 512);
        return status;
    };

    for (int i = 0; i < 20; ++i)
        ASSERT_EQ (run (true), CLAP_PROCESS_CONTINUE);

    // The tail rings while the input is silent; the host may stop calling
    // only once the silence outlasts the tail and the output has been
    // silent for a second.
    const uint32_t tail = reverb.instance.tail->get (reverb.instance.plugin);
    uint64_t silent = 0;
    clap_process_status status = CLAP_PROCESS_TAIL;
    std::vector<float> out;
    // Ends with the first status other than tail, or after 60 s of silence, about 5625 blocks, so
    // that a reverb which never sleeps fails the test and does not hang it.
    while (silent < 60 * (uint64_t)rate && status == CLAP_PROCESS_TAIL)
    {
        status = run (false, &out);
        silent += 512;
    }
    ASSERT_EQ (status, CLAP_PROCESS_SLEEP) << "still ringing after " << silent / rate << " s of silence";
    // Going to sleep sooner would let the host cut off a tail that the plug-in itself has
    // announced.
    EXPECT_GE (silent, tail);
    // The block that reports sleep must be exactly zero, not just quiet, since a host that stops
    // calling would cut off anything left.
    EXPECT_EQ (out, std::vector<float> (512, 0.0f));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (run (false, &out), CLAP_PROCESS_SLEEP) << "a host may call again: still asleep, and silent";

    // Waking up takes no extra block: the first one with sound must report it and already give
    // output.
    ASSERT_EQ (run (true, &out), CLAP_PROCESS_CONTINUE);
    EXPECT_GT (energy (out.data(), 0, 512), 0.0);
    EXPECT_EQ (run (false), CLAP_PROCESS_TAIL) << "the new sound rings again";
}

// The parameter says which services the host offers, so the same life cycle runs with and without
// them.
class ClapModuleLifecycle : public ::testing::TestWithParam<HostOptions>
{};

TEST_P (ClapModuleLifecycle, RunsAndShutsDownCleanly)
{
    // A copy of its own, so that the module really unloads at the end.
    auto own = Module::privateCopy (TARNWICK_CLAP_MODULE);
    auto* e = own->entry();
    ASSERT_NE (e, nullptr) << own->error();
    ASSERT_TRUE (e->init (TARNWICK_CLAP_MODULE));
    Host host (GetParam());

    {
        Instance instance (*e, host, pluginId);
        ASSERT_TRUE (instance.initialised);
        auto* plugin = instance.plugin;

        // A host that watches the descriptors is asked for no timer.
        EXPECT_EQ (! host.timers.empty(), GetParam().timers && ! GetParam().fds);
        EXPECT_EQ (! host.fds.empty(), GetParam().fds);

        ASSERT_TRUE (plugin->activate (plugin, rate, 1, 256));
        ASSERT_TRUE (plugin->start_processing (plugin));
        AudioBlock block (256);
        block.in (0)[0] = 1.0f;
        InputEvents none;
        OutputEvents out;
        EXPECT_EQ (plugin->process (plugin, &block.process (none, out)), CLAP_PROCESS_CONTINUE);
        host.runFor (100ms);
        plugin->stop_processing (plugin);
        plugin->deactivate (plugin);

        if (! GetParam().timers && ! GetParam().fds)
        {
            EXPECT_GT (host.callbackRequests, 0) << "without timers or fds the module must ask for main-thread time";
        }
    }

    EXPECT_TRUE (host.timers.empty()) << "timers left registered after destroy";
    EXPECT_TRUE (host.fds.empty()) << "fds left registered after destroy";
    EXPECT_FALSE (host.callFromWrongThread);
    e->deinit();
}

// Only the two extremes run, everything or nothing, so the name below can go by the timers alone.
INSTANTIATE_TEST_SUITE_P (HostServices, ClapModuleLifecycle,
                          ::testing::Values (HostOptions { true, true }, HostOptions { false, false }),
                          [] (const auto& testInfo) {
                              return std::string (testInfo.param.timers ? "WithTimerAndFd" : "WithoutTimerOrFd");
                          });
