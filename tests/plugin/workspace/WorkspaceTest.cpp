#include "plugin/ReverbProcessor.h"
#include "plugin/StateBlock.h"
#include "plugin/workspace/RawBlock.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
using reverb::ReverbProcessor;
using testing_support::drainMessages;
using testing_support::pumpMessages;

std::unique_ptr<ReverbProcessor> makeProcessor()
{
    return std::unique_ptr<ReverbProcessor> (dynamic_cast<ReverbProcessor*> (createPluginFilter()));
}

// Takes the value in the parameter's own units, such as 123.45 for "lowcut", and converts it,
// because setValueNotifyingHost expects the normalised range 0 to 1. Listeners are notified on the
// calling thread. The id must exist, since the pointer is used unchecked.
void setReal (ReverbProcessor& p, const juce::String& id, float value)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Reads back in the same units that setReal takes, not in the normalised range.
float real (ReverbProcessor& p, const juce::String& id) { return p.parameters.getRawParameterValue (id)->load(); }

juce::MemoryBlock stateOf (ReverbProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation (b);
    return b;
}

// The calling thread decides the path taken: called directly it restores on the message thread,
// called inside a std::thread it acts as a host thread and leaves work in the message queue.
void restore (ReverbProcessor& p, const juce::MemoryBlock& b) { p.setStateInformation (b.getData(), (int)b.getSize()); }

// Strips the four magic bytes, the four length bytes and the closing zero, so a block of 109 bytes
// yields 100 characters. The block must hold at least 9 bytes, or the unsigned subtraction wraps.
std::string xmlTextOf (const juce::MemoryBlock& b)
{
    return std::string (static_cast<const char*> (b.getData()) + 8, b.getSize() - 9);
}

// The XML must be well formed: parseXML returns null otherwise, and the result is dereferenced
// here. Text that has to reach the processor unparsed goes through rawBlock or is written by hand
// instead.
juce::MemoryBlock blockOf (const juce::String& xml)
{
    juce::MemoryBlock b;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), b);
    return b;
}

std::string repeated (const std::string& piece, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += piece;
    return s;
}

// A block that must change nothing, handed to a processor whose state differs
// from the defaults everywhere.
void expectNoChange (const juce::MemoryBlock& block);

// Asks each register for its steps and then the history as a whole for a redo, so a true result
// means that something was recorded anywhere, not just in the active register.
bool anySteps (ReverbProcessor& p)
{
    for (int i = 0; i < p.workspace.history.registerCount(); ++i)
        if (p.workspace.history.hasSteps (i))
            return true;
    return p.workspace.history.canRedo();
}

// A processor whose state differs from the defaults everywhere the block carries.
std::unique_ptr<ReverbProcessor> editedProcessor()
{
    // The order of edits and switches decides which register holds what. An edit belongs to the
    // register active at that moment, and a register entered for the first time starts from the
    // live values.
    auto p = makeProcessor();
    setReal (*p, "mode", 2.0f);
    setReal (*p, "decayambience", 1.7f);
    setReal (*p, "lowcut", 123.45f);
    setReal (*p, "mix", 42.0f);
    // Leaves register 0 with mix 42 and carries on in register 1, which ends up with mix 64 and
    // width 33.3.
    p->workspace.history.selectRegister (1);
    setReal (*p, "mix", 64.0f);
    setReal (*p, "width", 33.3f);
    // Register 2 is never entered, so it stays empty. Register 3 remains active and still has mix
    // 64, the value that later tests expect in the live state.
    p->workspace.history.selectRegister (3);
    setReal (*p, "deessthr", -12.5f);
    p->bypassParameter->setValueNotifyingHost (1.0f);
    p->workspace.setMixLock (true);
    p->workspace.setWetOnly (true);
    return p;
}

void expectNoChange (const juce::MemoryBlock& block)
{
    // Every call gets a fresh processor, so one block cannot hide the effect of another. The queue
    // is drained before comparing, because a change that was only posted would otherwise go
    // unnoticed.
    auto p = editedProcessor();
    const auto before = stateOf (*p);
    restore (*p, block);
    drainMessages();
    EXPECT_EQ (stateOf (*p), before);
}
} // namespace

TEST (WorkspaceState, BlockLayoutAndAttributeOrder)
{
    auto p = makeProcessor();
    const auto block = stateOf (*p);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    // An assertion, not an expectation: the indexing and the subtractions of 9 below need this
    // many bytes.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::string ((const char*)bytes, 4), "VC2!");
    // The length is stored with its lowest byte first. The top byte is cast before the shift,
    // because a uint8_t is promoted to a signed int and a value of 128 or more shifted by 24 would
    // not fit.
    const uint32_t length = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | ((uint32_t)bytes[7] << 24);
    // The length field counts the text alone, without the 8 bytes before it and the zero after it.
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = xmlTextOf (block);
    EXPECT_EQ (text.find ('\n'), std::string::npos) << "one line";
    // Stops at the opening quote of the first parameter id, so the layout is fixed here without
    // tying the test to which parameter comes first.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
                             "<ReverbState version=\"1\" bypass=\"0\" mixLock=\"0\" wetOnly=\"0\">"
                             "<Workspace schema=\"1\" count=\"4\" active=\"0\"><Live><Reverb>"
                             "<PARAM id=\"";
    EXPECT_EQ (text.substr (0, head.size()), head);
    // In a new processor every register is written as an empty Snap, the active one included. The
    // live values stand only under Live.
    const std::string tail = "</Reverb></Live><Snaps><Snap i=\"0\"/><Snap i=\"1\"/><Snap i=\"2\"/><Snap i=\"3\"/>"
                             "</Snaps></Workspace></ReverbState>";
    ASSERT_GE (text.size(), tail.size());
    EXPECT_EQ (text.substr (text.size() - tail.size()), tail);

    p->bypassParameter->setValueNotifyingHost (1.0f);
    p->workspace.setWetOnly (true);
    // The switches are attributes of the root and are read at the time of saving. The mix lock was
    // not touched, so it stays 0 between the two that changed.
    EXPECT_NE (xmlTextOf (stateOf (*p)).find ("<ReverbState version=\"1\" bypass=\"1\" mixLock=\"0\" wetOnly=\"1\">"),
               std::string::npos);
}

TEST (WorkspaceState, RoundTripThroughTheProcessor)
{
    auto a = editedProcessor();
    const auto saved = stateOf (*a);

    auto b = makeProcessor();
    restore (*b, saved);

    // Compares the normalised values exactly, without a tolerance, over all parameters including
    // those the edits left alone.
    for (int i = 0; i < a->getParameters().size(); ++i)
        EXPECT_EQ (b->getParameters()[i]->getValue(), a->getParameters()[i]->getValue()) << i;
    EXPECT_TRUE (b->bypassParameter->get());
    EXPECT_TRUE (b->workspace.mixLock.load());
    EXPECT_TRUE (b->workspace.wetOnly.load());
    EXPECT_EQ (b->workspace.history.activeRegister(), 3);
    // Has to come before the register switches below, since the active register is part of the
    // block.
    EXPECT_EQ (stateOf (*b), saved) << "a restored state saves as the very same bytes";

    // A register's stored values can be read through the parameters only after switching to it.
    // Registers 1 and 0 must bring back mix 64 and 42, not the 64 of the live state for both.
    b->workspace.history.selectRegister (1);
    EXPECT_FLOAT_EQ (real (*b, "mix"), 64.0f);
    EXPECT_NEAR (real (*b, "width"), 33.3f, 1e-4f);
    b->workspace.history.selectRegister (0);
    EXPECT_FLOAT_EQ (real (*b, "mix"), 42.0f);
    EXPECT_FLOAT_EQ (real (*b, "mode"), 2.0f);
}

TEST (WorkspaceState, RestoreThenASecondOfTicksRecordsNoStep)
{
    auto a = editedProcessor();
    const auto saved = stateOf (*a);

    auto b = makeProcessor();
    restore (*b, saved);
    // Taken after the restore, so only a change made by the later ticks can make the comparison
    // fail.
    const int generation = b->workspace.generation.load();
    pumpMessages (1200);
    EXPECT_FALSE (anySteps (*b));
    EXPECT_EQ (b->workspace.generation.load(), generation);

    // Also through the register switches, which restore the snapshots.
    b->workspace.history.selectRegister (1);
    // Ends in register 3 again, the one that was active when the block was saved. Any other
    // register would make the final byte comparison fail.
    b->workspace.history.selectRegister (3);
    pumpMessages (600);
    EXPECT_FALSE (anySteps (*b));
    EXPECT_EQ (stateOf (*b), saved);
}

TEST (WorkspaceState, HostThreadRestoreIsHandedBackUntilApplied)
{
    auto a = editedProcessor();
    const auto first = stateOf (*a);
    // Only the mix differs between the two blocks, 64 in the first and 77 in the second, so the
    // mix tells which one is in force.
    setReal (*a, "mix", 77.0f);
    const auto second = stateOf (*a);

    auto p = makeProcessor();
    // Kept for the last check, which shows that the processor really left its initial state.
    const auto before = stateOf (*p);

    // Joining at once keeps the message thread blocked, so the posted part of the restore is still
    // waiting during the checks that follow. The parameters are already set, but the active
    // register is still 0 instead of 3.
    std::thread ([&] { restore (*p, first); }).join();
    juce::MemoryBlock fromHost;
    std::thread ([&] { p->getStateInformation (fromHost); }).join();
    EXPECT_EQ (fromHost, first);
    EXPECT_EQ (stateOf (*p), first) << "also on the message thread";
    EXPECT_FLOAT_EQ (real (*p, "mix"), 64.0f) << "the values are in force at once";
    EXPECT_EQ (p->workspace.history.activeRegister(), 0) << "the registers follow on the message thread";

    // A second block arrives while the first is still pending. It must replace the first, both in
    // what a save returns now and in what the drain applies.
    std::thread ([&] { restore (*p, second); }).join();
    EXPECT_EQ (stateOf (*p), second);

    drainMessages();
    EXPECT_FLOAT_EQ (real (*p, "mix"), 77.0f);
    EXPECT_EQ (stateOf (*p), second);
    EXPECT_NE (stateOf (*p), before);
}

TEST (WorkspaceState, OlderPostedRestoreNeverOverwritesANewerOne)
{
    // The older block has mix 64 and the newer one 11. The message posted for the older block is
    // still in the queue when the newer one is applied directly, so the drain delivers it late and
    // it has to be dropped.
    auto a = editedProcessor();
    const auto older = stateOf (*a);
    setReal (*a, "mix", 11.0f);
    const auto newer = stateOf (*a);

    auto p = makeProcessor();
    std::thread ([&] { restore (*p, older); }).join(); // posted
    restore (*p, newer);                               // applied at once
    EXPECT_FLOAT_EQ (real (*p, "mix"), 11.0f);

    drainMessages();
    EXPECT_FLOAT_EQ (real (*p, "mix"), 11.0f);
    EXPECT_EQ (stateOf (*p), newer);
}

TEST (WorkspaceState, RestoreDuringAHistoryOperationIsAppliedAfterIt)
{
    auto a = editedProcessor();
    const auto hostState = stateOf (*a);

    auto p = makeProcessor();
    setReal (*p, "mix", 50.0f);
    p->workspace.history.selectRegister (2); // records the edit in A first
    // Goes back to the register whose edit was recorded, so that undo below has the mix edit to
    // take back.
    p->workspace.history.selectRegister (0);

    // A host that hands in a state while reacting to a parameter change that
    // the history's register switch causes.
    struct HostReaction : juce::AudioProcessorValueTreeState::Listener
    {
        ReverbProcessor& processor;
        const juce::MemoryBlock& state;
        // Set before the restore starts, not after it. The restore changes the mix too and so can
        // call this listener again, which would restore without end.
        bool done = false;
        HostReaction (ReverbProcessor& p, const juce::MemoryBlock& s) : processor (p), state (s) {}
        void parameterChanged (const juce::String&, float) override
        {
            if (! std::exchange (done, true))
                restore (processor, state);
        }
    } reaction (*p, hostState);
    p->parameters.addParameterListener ("mix", &reaction);
    // Undo changes the mix, the listener fires while undo is still running, and the block is
    // handed in at that point. It has to win over whatever undo still writes afterwards.
    ASSERT_TRUE (p->workspace.history.undo());
    p->parameters.removeParameterListener ("mix", &reaction);
    // Without this, a mix that never changed would let the test pass with no restore made during
    // the undo.
    ASSERT_TRUE (reaction.done);

    drainMessages();
    EXPECT_EQ (stateOf (*p), hostState);
}

TEST (WorkspaceState, PostedRestoreAfterTheWorkspaceIsGoneDoesNothing)
{
    auto a = editedProcessor();
    const auto saved = stateOf (*a);
    auto p = makeProcessor();
    // The work is posted but not run before the processor is destroyed. The drain then delivers a
    // message whose target is gone, and the test passes if that delivery touches nothing.
    std::thread ([&] { restore (*p, saved); }).join();
    p.reset();
    drainMessages();
    SUCCEED();
}

// Older states hold one "decay" and one "tone", which move to the parameter of the mode in the
// same tree: 1 gives decayhall, 2 decayambience, 3 decayroom, and no mode gives decayplate. The
// target's range applies on the way, so a decay of 12 becomes 10 in Hall and 0.1 becomes 0.25 in
// Room. A missing or non-finite number ends at a usable value, such as 3.5 for Hall.
TEST (WorkspaceState, LegacyPlainTreesMigrate)
{
    struct Case
    {
        const char* name;
        const char* params;
        // The parameter that must receive the migrated value, which depends on the mode in params.
        const char* id;
        float expected;
    };
    const Case cases[] = {
        { "Hall decay clamped", R"(<PARAM id="mode" value="1"/><PARAM id="decay" value="12"/>)", "decayhall", 10.0f },
        { "non-finite decay", R"(<PARAM id="mode" value="1"/><PARAM id="decay" value="nan"/>)", "decayhall", 3.5f },
        { "infinite decay", R"(<PARAM id="mode" value="3"/><PARAM id="decay" value="inf"/>)", "decayroom", 1.3f },
        { "Room decay raised", R"(<PARAM id="mode" value="3"/><PARAM id="decay" value="0.1"/>)", "decayroom", 0.25f },
        { "decay without value", R"(<PARAM id="mode" value="2"/><PARAM id="decay"/>)", "decayambience", 2.0f },
        { "no mode: Plate", R"(<PARAM id="decay" value="4.5"/>)", "decayplate", 4.5f },
        { "Hall tone clamped", R"(<PARAM id="mode" value="1"/><PARAM id="tone" value="9000"/>)", "tonehall", 5400.0f },
        { "per-mode value wins",
          R"(<PARAM id="mode" value="1"/><PARAM id="decayhall" value="4"/><PARAM id="decay" value="8"/>)", "decayhall",
          4.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = makeProcessor();
        // Puts steps into the history and turns every switch on first. A new processor has
        // neither, so the checks that they are cleared would otherwise prove nothing. A plain tree
        // carries no switches, and they must end up off.
        setReal (*p, "mix", 55.0f);
        p->workspace.history.selectRegister (1);
        p->bypassParameter->setValueNotifyingHost (1.0f);
        p->workspace.setMixLock (true);
        p->workspace.setWetOnly (true);
        ASSERT_TRUE (anySteps (*p));

        // Each case also gets a "level" parameter, which has no successor and must vanish from the
        // next save.
        restore (*p, blockOf (juce::String ("<Reverb>") + c.params + R"(<PARAM id="level" value="0.5"/></Reverb>)"));

        EXPECT_NEAR (real (*p, c.id), c.expected, 1e-3f);
        EXPECT_FALSE (anySteps (*p)) << "the histories are cleared";
        EXPECT_FALSE (p->bypassParameter->get());
        EXPECT_FALSE (p->workspace.mixLock.load());
        EXPECT_FALSE (p->workspace.wetOnly.load());

        const auto text = xmlTextOf (stateOf (*p));
        // The quotes are part of the search, so "decay" does not match the new ids such as
        // "decayhall".
        EXPECT_EQ (text.find ("\"level\""), std::string::npos);
        EXPECT_EQ (text.find ("\"decay\""), std::string::npos);
        EXPECT_EQ (text.find ("\"tone\""), std::string::npos);
    }
}

TEST (WorkspaceState, MigrationReachesPresetReferencesAndRegisters)
{
    // The old names occur in three places here: as PARAM children of the live state, as attributes
    // of its preset reference, and in the snapshot of register 1. Each place has its own mode, and
    // its values must follow that one.
    auto p = makeProcessor();
    const auto xml =
        juce::String (R"(<ReverbState version="1" bypass="0" mixLock="1" wetOnly="0">)"
                      R"(<Workspace schema="1" count="4" active="0">)"
                      R"(<Live><Reverb preset="Old" presetKind="user" presetFile="Old">)"
                      R"(<PARAM id="mode" value="1"/><PARAM id="decay" value="6"/>)"
                      R"(<PresetRef mode="3" decay="12" tone="9000" level="0.2" mix="40"/></Reverb></Live>)"
                      R"(<Snaps><Snap i="0"/><Snap i="1"><Reverb><PARAM id="mode" value="2"/>)"
                      R"(<PARAM id="decay" value="2.5"/><PARAM id="level" value="1"/></Reverb></Snap></Snaps>)"
                      R"(</Workspace></ReverbState>)");
    restore (*p, blockOf (xml));

    EXPECT_FLOAT_EQ (real (*p, "decayhall"), 6.0f);
    EXPECT_TRUE (p->workspace.mixLock.load());
    const auto ref = p->parameters.state.getChildWithName ("PresetRef");
    ASSERT_TRUE (ref.isValid());
    // The reference's own mode 3 counts, not the live state's mode 1. Its decay of 12 is therefore
    // limited to Room's 4, whereas Hall would have allowed 10. The tone of 9000 is within range
    // and stays as it is.
    EXPECT_DOUBLE_EQ ((double)ref["decayroom"], 4.0);
    EXPECT_DOUBLE_EQ ((double)ref["toneroom"], 9000.0);
    EXPECT_FALSE (ref.hasProperty ("decay"));
    EXPECT_FALSE (ref.hasProperty ("tone"));
    EXPECT_FALSE (ref.hasProperty ("level"));
    EXPECT_EQ (p->parameters.state["preset"].toString(), "Old");

    p->workspace.history.selectRegister (1);
    EXPECT_FLOAT_EQ (real (*p, "decayambience"), 2.5f);
    EXPECT_EQ (p->parameters.state.getChildWithProperty ("id", "level").isValid(), false);
}

TEST (WorkspaceState, BadBlocksChangeNothing)
{
    auto a = editedProcessor();
    const auto good = stateOf (*a);
    const auto goodText = juce::String (xmlTextOf (good));

    // Twelve elements nested in each other, well formed and of the right type, so only the depth
    // can be the ground for refusal.
    auto deep = juce::String();
    for (int i = 0; i < 12; ++i)
        deep << "<Reverb>";
    for (int i = 0; i < 12; ++i)
        deep << "</Reverb>";
    juce::MemoryBlock deepBlock;
    {
        // The inner scope matters: the stream trims the block to the bytes written when it is
        // destroyed, so deepBlock is complete only after it. The false makes the stream start from
        // an empty block instead of appending.
        juce::MemoryOutputStream out (deepBlock, false);
        out.write ("VC2!", 4);
        out.writeInt (deep.getNumBytesAsUTF8());
        out << deep;
        out.writeByte (0);
    }

    // The length field says 16, but only 9 characters of text follow. sizeof also counts the
    // literal's closing zero, which gives 18 bytes in all.
    const char garbage[] = "VC2!\x10\0\0\0<nonsense";
    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };
    // The truncated block keeps the length field of the full one, so its header promises more than
    // is there. The short one, at 7 bytes, ends inside the header.
    const Case cases[] = {
        { "garbage", juce::MemoryBlock (garbage, sizeof (garbage)) },
        { "truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "too short", juce::MemoryBlock (good.getData(), 7) },
        { "deeply nested", deepBlock },
        { "unknown root", blockOf ("<Chorus rate=\"2\"/>") },
        { "plain tree with a non-finite value", blockOf (R"(<Reverb><PARAM id="mix" value="inf"/></Reverb>)") },
        { "plain tree with a text value", blockOf (R"(<Reverb><PARAM id="mix" value="loud"/></Reverb>)") },
        { "plain tree of another type", blockOf (R"(<Chorus><PARAM id="mix" value="1"/></Chorus>)") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectNoChange (c.block);
    }
}

TEST (WorkspaceState, UnusableRegisterStatesAreSkipped)
{
    struct Case
    {
        const char* name;
        juce::String live;
        juce::String snap1;
        // Also stands for the block as a whole: without a usable live state neither the switches
        // nor any snapshot may be taken.
        bool liveApplied;
        // False for the last case although its snapshot is fine, because the block is refused
        // before the snapshots count.
        bool snapKept;
    };
    const juce::String finite = R"(<Reverb><PARAM id="mix" value="12"/></Reverb>)";
    const Case cases[] = {
        { "all usable", finite, R"(<Reverb><PARAM id="mix" value="21"/></Reverb>)", true, true },
        { "snapshot with infinity", finite, R"(<Reverb><PARAM id="mix" value="-inf"/></Reverb>)", true, false },
        { "snapshot of another type", finite, R"(<Chorus><PARAM id="mix" value="21"/></Chorus>)", true, false },
        { "snapshot with a bad preset reference", finite, R"(<Reverb><PresetRef mix="nan"/></Reverb>)", true, false },
        { "live state with text", R"(<Reverb><PARAM id="mix" value="abc"/></Reverb>)",
          R"(<Reverb><PARAM id="mix" value="21"/></Reverb>)", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = makeProcessor();
        // Differs from the 12 in the block, so a refused live state shows as an unchanged 55.
        setReal (*p, "mix", 55.0f);
        // Register 2 always gets a usable snapshot with mix 22. It shows that a bad snapshot in
        // register 1 is skipped alone and does not take the next one with it.
        const auto xml =
            R"(<ReverbState version="1" bypass="1" mixLock="1" wetOnly="0"><Workspace schema="1" count="4" active="0"><Live>)" +
            c.live + R"(</Live><Snaps><Snap i="0"/><Snap i="1">)" + c.snap1 +
            R"(</Snap><Snap i="2"><Reverb><PARAM id="mix" value="22"/></Reverb></Snap></Snaps></Workspace></ReverbState>)";
        restore (*p, blockOf (xml));

        EXPECT_FLOAT_EQ (real (*p, "mix"), c.liveApplied ? 12.0f : 55.0f);
        EXPECT_EQ (p->bypassParameter->get(), c.liveApplied) << "a block without a usable live state is refused";
        EXPECT_EQ (p->workspace.mixLock.load(), c.liveApplied);

        const auto text = xmlTextOf (stateOf (*p));
        // The closing quote is left out of the search so that both "21" and "21.0" match,
        // whichever way the number is written.
        EXPECT_EQ (text.find ("value=\"21") != std::string::npos, c.snapKept);
        EXPECT_EQ (text.find ("value=\"22") != std::string::npos, c.liveApplied);
    }
}

TEST (WorkspaceState, FirstAppliedWorkspaceWins)
{
    struct Case
    {
        const char* name;
        const char* firstSchema;
        const char* firstMix; // empty: the first has no live state
        float expected;
    };
    // The second workspace always carries mix 34, so 12 means that the first was applied. A higher
    // schema number does not rule a workspace out, but a missing live state does, and then the
    // next one gets its turn.
    const Case cases[] = {
        { "current schema first", "1", "12", 12.0f },
        { "newer schema first", "2", "12", 12.0f },
        { "first without live state", "1", "", 34.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::String firstLive =
            juce::String (c.firstMix).isEmpty()
                ? juce::String ("<Live/>")
                : juce::String (R"(<Live><Reverb><PARAM id="mix" value=")") + c.firstMix + R"("/></Reverb></Live>)";
        const auto xml =
            juce::String (R"(<ReverbState version="1"><Workspace schema=")") + c.firstSchema +
            R"(" count="4" active="0">)" + firstLive + R"(</Workspace>)" +
            R"(<Workspace schema="1" count="4" active="0"><Live><Reverb><PARAM id="mix" value="34"/></Reverb></Live></Workspace>)" +
            R"(</ReverbState>)";
        auto p = makeProcessor();
        restore (*p, blockOf (xml));
        EXPECT_FLOAT_EQ (real (*p, "mix"), c.expected);
    }
}

TEST (WorkspaceState, HostThreadStateCarriesTheCurrentParameters)
{
    auto p = makeProcessor();
    // Without an earlier save there would be nothing outdated to return. The edit below comes from
    // a host thread while the message thread is blocked in join, so the save has to pick up the
    // new mix by itself.
    stateOf (*p); // the cache is built
    juce::MemoryBlock fromHost;
    std::thread ([&] {
        setReal (*p, "mix", 88.0f);
        p->getStateInformation (fromHost);
    }).join();

    auto q = makeProcessor();
    restore (*q, fromHost);
    EXPECT_FLOAT_EQ (real (*q, "mix"), 88.0f);
}

TEST (WorkspaceState, NumbersWrittenInAnotherFormCompareAsNumbers)
{
    // Other writers (and older versions) print numbers differently: "30"
    // rather than "30.0". Once a parameter writes its number back, the same
    // state must still compare equal.
    const juce::String reverb = R"(<Reverb><PARAM id="mix" value="30"/><PARAM id="width" value="100"/></Reverb>)";
    auto p = makeProcessor();
    restore (*p, blockOf (R"(<ReverbState version="1"><Workspace schema="1" count="4" active="0"><Live>)" + reverb +
                          R"(</Live><Snaps><Snap i="0"/><Snap i="1">)" + reverb +
                          R"(</Snap></Snaps></Workspace></ReverbState>)"));

    // An edit and its reversal: the parameter now holds its number.
    setReal (*p, "mix", 40.0f);
    // Gives the timers time to write the parameter's number into the state tree, replacing the
    // text "30" that came from the block.
    pumpMessages (600);
    setReal (*p, "mix", 30.0f);
    pumpMessages (600);
    ASSERT_EQ (real (*p, "mix"), 30.0f);
    // The two edits above may have left steps behind. Clearing them means that any step found
    // below comes from the copy.
    p->workspace.history.clearHistories();

    // Both registers came from the same XML, but only one has had its mix rewritten as a number. A
    // comparison of the text would see a difference and record a step.
    p->workspace.history.copyRegister (1, 0);
    EXPECT_FALSE (anySteps (*p)) << "copying an equivalent state records nothing";
}

TEST (WorkspaceState, ParametersMissingFromARestoredStateKeepTheirValues)
{
    auto p = makeProcessor();
    setReal (*p, "width", 33.0f);
    setReal (*p, "lowcut", 400.0f);
    // The tree names only the mode and the mix. The others must keep their current values, not
    // fall back to defaults.
    restore (*p, blockOf (R"(<Reverb><PARAM id="mode" value="1"/><PARAM id="mix" value="20"/></Reverb>)"));
    EXPECT_FLOAT_EQ (real (*p, "mix"), 20.0f);
    EXPECT_FLOAT_EQ (real (*p, "width"), 33.0f);

    // The live state goes into a register's slot and comes back from it.
    p->workspace.history.selectRegister (1);
    p->workspace.history.selectRegister (0);
    EXPECT_FLOAT_EQ (real (*p, "width"), 33.0f);
    EXPECT_FLOAT_EQ (real (*p, "lowcut"), 400.0f);

    // The kept values must also be written when saving, or a second processor would come up with
    // its defaults for them.
    auto q = makeProcessor();
    restore (*q, stateOf (*p));
    EXPECT_FLOAT_EQ (real (*q, "width"), 33.0f);
    EXPECT_FLOAT_EQ (real (*q, "mode"), 1.0f);
}

// The framework's VST3 wrapper trusts the size field of its private-data
// trailer: a lying one hands the processor a size far beyond the data. Here
// the block ends where readable memory ends.
TEST (WorkspaceState, ASizeBeyondTheDataReadsOnlyTheBlock)
{
    auto a = editedProcessor();
    const auto block = stateOf (*a);

    const auto page = (size_t)::sysconf (_SC_PAGESIZE);
    // Rounds up to whole pages: with pages of 4096 bytes, a block of 5000 gives 5000 / 4096 + 1 =
    // 2 pages, or 8192 bytes.
    const size_t span = (block.getSize() / page + 1) * page;
    auto* base = static_cast<uint8_t*> (
        ::mmap (nullptr, span + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE ((void*)base, MAP_FAILED);
    // Makes the extra page after the span unreadable, so that reading even one byte beyond the
    // block ends the test with a fault.
    ASSERT_EQ (::mprotect (base + span, page, PROT_NONE), 0);
    // Places the block so that its last byte is the last readable one. In the example of 5000
    // bytes it starts 3192 bytes into the mapping.
    auto* at = base + span - block.getSize();
    std::memcpy (at, block.getData(), block.getSize());

    auto p = makeProcessor();
    juce::MemoryBlock pending;
    std::thread ([&] {
        // Claims 16 MiB more than there is. The reader must go by the length in the block's header
        // and copy no more than that.
        p->setStateInformation (at, (int)(block.getSize() + (16u << 20)));
        p->getStateInformation (pending);
    }).join();
    EXPECT_EQ (pending, block);
    drainMessages();
    EXPECT_EQ (stateOf (*p), block);
    ::munmap (base, span + page);
}

TEST (WorkspaceState, BytesAfterTheBlockAreNeitherReadNorKept)
{
    auto a = editedProcessor();
    const auto block = stateOf (*a);
    // The size passed in is true this time, but it is 64 KiB larger than the header says. Keeping
    // the extra bytes would make every later save hand them on.
    auto withJunk = block;
    juce::MemoryBlock junk (64 * 1024);
    junk.fillWith ('x');
    withJunk.append (junk.getData(), junk.getSize());

    auto p = makeProcessor();
    juce::MemoryBlock pending;
    std::thread ([&] {
        restore (*p, withJunk);
        p->getStateInformation (pending);
    }).join();
    EXPECT_EQ (pending, block) << "saving before the message thread ran hands back the block alone";
    drainMessages();
    EXPECT_EQ (stateOf (*p), block);
}

TEST (WorkspaceState, OversizedBlocksAreRefused)
{
    auto a = editedProcessor();
    const auto text = xmlTextOf (stateOf (*a));
    // The position just after the opening tags, so inserted text becomes the first content of the
    // live state.
    const auto liveAt = text.find ("<Live><Reverb>") + std::string ("<Live><Reverb>").size();
    auto inLive = [&] (const std::string& insert) {
        auto t = text;
        t.insert (liveAt, insert);
        return rawBlock (t);
    };

    // Every attribute gets its own name, a0 to a19999, because repeated names would not be
    // well-formed XML and the block could then be refused for that instead of for its size.
    std::string attributes = "<PresetRef";
    for (int i = 0; i < 20000; ++i)
        attributes += " a" + std::to_string (i) + "=\"1\"";
    attributes += "/>";

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };
    // Each block is large in a different way. The small groups make 50 * 101 = 5050 elements while
    // no single element has many children, so a limit per element alone would not stop them.
    const Case cases[] = {
        { "300,000 empty children in the live state", inLive (repeated ("<x/>", 300000)) },
        { "20,000 attributes on one element", inLive (attributes) },
        { "5,000 elements in small groups", inLive (repeated ("<g>" + repeated ("<x/>", 100) + "</g>", 50)) },
        { "a value beyond a mebibyte", inLive ("<x v=\"" + std::string (1u << 20, 'v') + "\"/>") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectNoChange (c.block);
    }
}

// A newer version may have more parameters and attributes than this one
// writes; within the limits its state loads.
TEST (WorkspaceState, ANewerVersionsLargerStateStillLoads)
{
    auto a = editedProcessor();
    auto text = xmlTextOf (stateOf (*a));
    std::string params, attributes;
    for (int i = 0; i < 60; ++i)
    {
        params += "<PARAM id=\"future" + std::to_string (i) + "\" value=\"1.0\"/>";
        attributes += " future" + std::to_string (i) + "=\"1\"";
    }
    // The search also matches "<ReverbState", so the root gets the unknown parameters as well as
    // the live state and the snapshots. The loop ends because the inserted text contains no
    // "<Reverb" itself.
    for (size_t at = text.find ("<Reverb"); at != std::string::npos; at = text.find ("<Reverb", at + 1))
        text.insert (text.find ('>', at) + 1, params);
    text.insert (text.find ("<ReverbState") + std::string ("<ReverbState").size(), attributes);

    auto p = makeProcessor();
    restore (*p, rawBlock (text));
    EXPECT_FLOAT_EQ (real (*p, "deessthr"), -12.5f);
    EXPECT_EQ (p->workspace.history.activeRegister(), 3);
    EXPECT_TRUE (p->workspace.mixLock.load());
}

// A block that holds no state to take is refused as a whole: its bypass, mix
// lock and wet only are not applied either.
TEST (WorkspaceState, RefusedBlocksLeaveTheSwitchesToo)
{
    auto a = editedProcessor();
    const auto text = xmlTextOf (stateOf (*a));
    const auto liveAt = text.find ("<Live><Reverb>") + std::string ("<Live><Reverb>").size();
    // Searches from the live state on and returns an empty string if the text is not found. The
    // assertion in the loop below then stops the test, instead of letting it pass on a block that
    // was never edited.
    auto edited = [&] (const std::string& from, const std::string& to) {
        auto t = text;
        const auto at = t.find (from, liveAt);
        return at == std::string::npos ? std::string() : t.replace (at, from.size(), to);
    };
    auto inLive = [&] (const std::string& insert) {
        auto t = text;
        return t.insert (liveAt, insert);
    };
    // An opening tag without its end, which each case closes in its own way. All switches are 0
    // here and 1 in the edited processor, so applying any of them would show.
    const auto off = std::string (R"(<ReverbState version="1" bypass="0" mixLock="0" wetOnly="0")");

    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        { "bare state", "<ReverbState/>" },
        { "switches alone", off + "/>" },
        { "a workspace without a live state", off + R"(><Workspace schema="1" count="4" active="0"/></ReverbState>)" },
        { "a live state of another kind",
          off + R"(><Workspace schema="1"><Live><Chorus/></Live></Workspace></ReverbState>)" },
        { "a decimal comma in the live state", edited ("value=\"5000.0\"", "value=\"5000,0\"") },
        { "a preset reference with text", inLive (R"(<PresetRef mix="abc"/>)") },
        { "a plain tree with text", R"(<Reverb><PARAM id="mix" value="abc"/></Reverb>)" },
        { "another kind of state", R"(<Chorus bypass="0"/>)" },
    };

    for (const auto& c : cases)
    {
        // On a host thread the refusal must already be known when the call returns, before the
        // message thread has run anything.
        for (const bool hostThread : { false, true })
        {
            SCOPED_TRACE (std::string (c.name) + (hostThread ? " on a host thread" : ""));
            ASSERT_FALSE (c.text.empty());
            auto p = editedProcessor();
            const auto before = stateOf (*p);
            const auto block = rawBlock (c.text);
            // Starts as true so that the false expected below can only come from the call.
            // receiveState is used because setStateInformation returns nothing.
            bool taken = true;
            auto call = [&] { taken = p->receiveState (block.getData(), block.getSize()); };
            if (hostThread)
                std::thread (call).join();
            else
                call();
            drainMessages();
            EXPECT_FALSE (taken);
            EXPECT_EQ (stateOf (*p), before);
            EXPECT_TRUE (p->bypassParameter->get());
            EXPECT_TRUE (p->workspace.mixLock.load());
            EXPECT_TRUE (p->workspace.wetOnly.load());
        }
    }

    // The counterpart: an intact block is accepted, so the refusals above are not simply the
    // answer to everything.
    auto p = makeProcessor();
    const auto good = stateOf (*a);
    EXPECT_TRUE (p->receiveState (good.getData(), good.getSize()));
}

// A host may set a switch or choice between two steps; the parameter keeps the
// host's value, and the saved state brings it back, wherever the restore comes
// from. Before, the restore ended on the exact step, and a host that compared
// what it had set with what it read after the restore saw a difference.
TEST (WorkspaceState, AHostsValueBetweenTwoStepsComesBackWithTheState)
{
    struct Between
    {
        const char* id;
        float host;    // the normalised value the host sets
        float real;    // the step it selects
        float changed; // what the host sets after saving
    };
    const Between between[] = {
        { "mode", 0.843f, 3.0f, 0.2f },
        { "lpfslope", 0.3f, 1.0f, 0.9f },
        { "monoon", 0.7f, 1.0f, 0.2f },
        { "cuton", 0.45f, 0.0f, 1.0f },
    };

    for (const bool hostThread : { false, true })
    {
        SCOPED_TRACE (hostThread ? "on a host thread" : "on the message thread");
        auto p = makeProcessor();
        for (const auto& b : between)
            p->parameters.getParameter (b.id)->setValueNotifyingHost (b.host);
        const auto saved = stateOf (*p);

        for (const auto& b : between)
            p->parameters.getParameter (b.id)->setValueNotifyingHost (b.changed);
        if (hostThread)
            std::thread ([&] { restore (*p, saved); }).join();
        else
            restore (*p, saved);

        for (int round = 0; round < 2; ++round)
        {
            for (const auto& b : between)
            {
                EXPECT_EQ (p->parameters.getParameter (b.id)->getValue(), b.host) << b.id;
                EXPECT_EQ (real (*p, b.id), b.real) << b.id;
            }
            drainMessages(); // what the message thread does later keeps them
        }
        EXPECT_EQ (stateOf (*p), saved);
        EXPECT_FALSE (p->parameters.copyState().createXml()->toString().contains ("hostValue"))
            << "the host's values stay out of the parameter tree, and so out of the registers";
    }
}

// A block whose host value selects another step than its stored value (or is
// no normalised value at all) restores the stored value's exact step.
TEST (WorkspaceState, AHostValueOfAnotherStepIsNotTaken)
{
    const char* const hostValues[] = { "0.9", "1.5", "-0.2", "loud", "nan" };
    for (const auto* hostValue : hostValues)
    {
        SCOPED_TRACE (hostValue);
        auto p = makeProcessor();
        p->parameters.getParameter ("mode")->setValueNotifyingHost (0.6f);
        restore (*p, blockOf (juce::String (R"(<ReverbState version="1"><Workspace schema="1" count="4" active="0">)"
                                            R"(<Live><Reverb><PARAM id="mode" value="1" hostValue=")") +
                              hostValue + R"("/></Reverb></Live></Workspace></ReverbState>)"));
        EXPECT_EQ (real (*p, "mode"), 1.0f);
        EXPECT_FLOAT_EQ (p->parameters.getParameter ("mode")->getValue(), 1.0f / 3.0f);
    }
}

// The timer rebuilds the tree that host threads save from only when
// something moved since its last look: a value, the history, the parameter
// tree. A move still becomes one step, and a register copied on the message
// thread still reaches a host thread's save.
TEST (WorkspaceState, AnIdleTimerRebuildsNothingAndWhatMovesStillReachesTheHistoryAndTheSave)
{
    auto p = makeProcessor();
    auto& ws = p->workspace;
    pumpMessages (400);
    int built = ws.cacheBuilds();
    pumpMessages (1000);
    EXPECT_EQ (ws.cacheBuilds(), built) << "nothing moved for ten ticks";

    setReal (*p, "predelay", 40.0f);
    pumpMessages (1000);
    EXPECT_TRUE (ws.history.canUndo()) << "the move settled into a step";
    EXPECT_GT (ws.cacheBuilds(), built);
    built = ws.cacheBuilds();
    pumpMessages (1000);
    EXPECT_EQ (ws.cacheBuilds(), built) << "settled: nothing left to build";

    const auto fromHost = [&] {
        juce::MemoryBlock block;
        std::thread ([&] { p->getStateInformation (block); }).join();
        return block;
    };
    const auto before = fromHost();
    ws.history.copyRegister (0, 2);
    pumpMessages (300);
    const auto after = fromHost();
    EXPECT_NE (xmlTextOf (after), xmlTextOf (before)) << "the copied register is in a host thread's save";
    auto q = makeProcessor();
    restore (*q, after);
    EXPECT_FLOAT_EQ (real (*q, "predelay"), 40.0f);
}
