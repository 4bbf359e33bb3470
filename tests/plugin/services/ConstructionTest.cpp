#include "ServicesFixture.h"
#include "support/FileTraps.h"
#include "support/MessagePump.h"

#include <thread>

namespace services
{
namespace
{
juce::File home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

juce::StringArray names (const juce::Array<juce::File>& files)
{
    juce::StringArray list;
    for (const auto& f : files)
        list.add (f.getFileName());
    return list;
}

TEST (ProcessorServices, ListsTheTestLoopsOfTheHomeFolderWhenFirstAsked)
{
    const auto first = home().getChildFile ("samples/Reverb");
    const auto last = home().getChildFile ("Quorvane/Reverb");
    // Asked before any loop folder exists, so this processor keeps an empty list even after the
    // files appear.
    const auto empty = makeProcessor();
    EXPECT_TRUE (empty->loopFiles.files().isEmpty()) << "no loop folder yet";
    EXPECT_FALSE (empty->loopPlayer.active.load());
    EXPECT_TRUE (empty->loopPlayer.loadedName().isEmpty());

    // A host's plug-in scan constructs processors that never list the loops.
    const auto constructedBefore = makeProcessor();
    // Written after the second processor was constructed but before it is first asked, so finding
    // them proves that construction did not already scan.
    writeLoop (first.getChildFile ("loop10.wav"), 1, 8);
    writeLoop (first.getChildFile ("loop2.wav"), 1, 8);
    writeLoop (last.getChildFile ("Drums.WAV"), 1, 8);

    EXPECT_EQ (names (constructedBefore->loopFiles.files()).joinIntoString (","), "loop2.wav,loop10.wav,Drums.WAV");
    EXPECT_TRUE (empty->loopFiles.files().isEmpty()) << "listed once, on first use";
    // A direct search ignores the stored lists and must agree with the one made on first use.
    EXPECT_EQ (names (reverb::ReverbProcessor::findLoops (reverb::loopFolders (home()))),
               names (constructedBefore->loopFiles.files()));

    // The top folders go, not just the Reverb folders inside them, so that later tests again start
    // without any loop folder.
    first.getParentDirectory().deleteRecursively();
    last.getParentDirectory().deleteRecursively();
}

TEST (ProcessorServices, AFifoAtTheSettingsPathDoesNotHoldUpConstruction)
{
    const auto path = reverb::Settings::settingsFile();
    // A fifo cannot be created where a file already exists.
    path.deleteFile();
    ASSERT_TRUE (test_support::makeFifo (path));
    EXPECT_TRUE (test_support::returnsWithoutWaitingOn (path, [] {
        // Opening the fifo would wait for a writer, so construction must notice it, carry on with
        // defaults and record an error.
        const auto p = makeProcessor();
        EXPECT_FALSE (p->workspace.mixLockAvailable()) << "the defaults hold";
        EXPECT_FALSE (p->settings->lastError().isEmpty());
    }));
    // The fifo must still be there: failing to read the settings is no reason to replace what lies
    // at their path.
    EXPECT_TRUE (test_support::isFifo (path));
    // Otherwise every later processor would meet the fifo instead of a settings file.
    path.deleteFile();
}

// A further processor of a loaded deliverable rereads the shared settings
// file (its update checker picks up what another program saved there). A file
// that has turned into one the checks at opening refuse is not read then
// either: the values in use stay, and nothing waits or crashes.
TEST (ProcessorServices, ASettingsFileIsRereadByTheChecksOfItsOpening)
{
    const auto path = reverb::Settings::settingsFile();
    const auto withScale = [] (const juce::String& inside) {
        return ("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"scale\"" + inside + "</VALUE></PROPERTIES>\n")
            .toStdString();
    };
    struct Case
    {
        const char* name;
        std::string bytes; // none: a FIFO
        double scale;      // what the further processor reads
    };
    const Case cases[] = {
        { "another program's save", withScale (" val=\"2.0\">"), 2.0 },
        { "nested 30,000 deep",
          withScale (">" + juce::String::repeatedString ("<a>", 30000) + juce::String::repeatedString ("</a>", 30000)),
          1.5 },
        { "a FIFO", {}, 1.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        path.deleteFile();
        const auto first = makeProcessor();
        first->settings->file().setValue ("scale", 1.5);
        ASSERT_TRUE (first->settings->file().saveIfNeeded());

        const bool fifo = c.bytes.empty();
        if (fifo)
            ASSERT_TRUE (path.deleteFile() && test_support::makeFifo (path));
        else
            ASSERT_TRUE (path.replaceWithData (c.bytes.data(), c.bytes.size()));
        EXPECT_TRUE (test_support::returnsWithoutWaitingOn (path, [&] {
            const auto further = makeProcessor();
            EXPECT_DOUBLE_EQ (further->settings->file().getDoubleValue ("scale", 1.0), c.scale);
        }));
        EXPECT_EQ (fifo, test_support::isFifo (path)) << "left as it is";
    }
    path.deleteFile();
}

TEST (ProcessorServices, AvailabilityChecksReadTheSettingsFileEachTime)
{
    const auto p = makeProcessor();
    auto& file = p->settings->file();
    struct Check
    {
        const char* key;
        std::function<bool()> available;
    };
    const Check checks[] = {
        { "mixLockButton", p->workspace.mixLockAvailable },
        { "wetOnlyButton", p->workspace.wetOnlyAvailable },
    };

    for (const auto& c : checks)
    {
        SCOPED_TRACE (c.key);
        // Calling an empty std::function throws, so its presence is asserted first.
        ASSERT_TRUE (c.available);
        // One processor goes through missing, true and false in turn. A value remembered from
        // construction or from the first call would fail at the second step.
        file.removeValue (c.key);
        EXPECT_FALSE (c.available()) << "default";
        file.setValue (c.key, true);
        EXPECT_TRUE (c.available());
        file.setValue (c.key, false);
        EXPECT_FALSE (c.available());
    }
}

TEST (ProcessorServices, TheUpdateCheckerUsesTheProcessorsSettingsAndVersion)
{
    const auto p = makeProcessor();
    const auto& config = p->updateChecker.getConfig();
    // The prefix joins the version macro at compile time, so the macro has to be a string literal.
    EXPECT_EQ (config.currentVersion, "v" TARNWICK_PROJECT_VERSION);
    EXPECT_EQ (config.productId, "reverb");
    EXPECT_EQ (config.clientName, "reverb");
    EXPECT_EQ (config.siteUrl, "https://tarnwick.com");
    EXPECT_EQ (config.productPage, config.siteUrl + "/quorvane/reverb");
    ASSERT_TRUE (config.settings);
    // Compares addresses: the checker must use the processor's own settings file, not a second one
    // that could drift from it.
    EXPECT_EQ (config.settings(), &p->settings->file());
    EXPECT_FALSE (config.requestFactory) << "the product talks to the real service";

    // A release stored by an earlier check is known to the next processor.
    p->settings->file().setValue ("updateLastSeenLatest", "0.2.0");
    // The value was stored through another processor, so it has to travel by way of the shared
    // settings. The check needs the project version to be below 0.2.0.
    EXPECT_TRUE (makeProcessor()->updateChecker.isNewerKnown());
    // Left in place, it would tell every later processor about an update.
    p->settings->file().removeValue ("updateLastSeenLatest");
}

// Made by a processor of its own, so the one under test has never held this mix when the state is
// handed in.
juce::MemoryBlock stateWithMix (float mix)
{
    const auto p = makeProcessor();
    setReal (*p, "mix", mix);
    juce::MemoryBlock block;
    p->getStateInformation (block);
    return block;
}

TEST (ProcessorServices, HostStateRequestsReachTheWorkspaceUnchanged)
{
    const auto p = makeProcessor();
    setReal (*p, "mix", 27.0f);

    // To the host: what the workspace writes.
    juce::MemoryBlock fromHost, fromWorkspace;
    p->getStateInformation (fromHost);
    p->workspace.getState (fromWorkspace);
    EXPECT_EQ (fromHost, fromWorkspace);
    EXPECT_TRUE (fromHost.toString().startsWith ("VC2!"));

    // From the host, on its own thread: until the message thread applied it,
    // the workspace hands back the very bytes it was given.
    const auto handedIn = stateWithMix (63.0f);
    juce::MemoryBlock savedAtOnce;
    // Restoring and saving happen back to back on the other thread while this one waits in join,
    // so no message can be handled in between. The join also makes savedAtOnce ready to read here.
    std::thread host ([&] {
        p->setStateInformation (handedIn.getData(), (int)handedIn.getSize());
        p->getStateInformation (savedAtOnce);
    });
    host.join();
    EXPECT_EQ (savedAtOnce, handedIn);

    // Only now does the message thread get to apply the state and move mix from 27 to 63.
    testing_support::pumpMessages (50);
    EXPECT_FLOAT_EQ (p->parameters.getRawParameterValue ("mix")->load(), 63.0f);
}

TEST (ProcessorServices, AnEmptyOrBrokenStateChangesNothing)
{
    const auto p = makeProcessor();
    setReal (*p, "mix", 27.0f);
    juce::MemoryBlock before;
    p->getStateInformation (before);

    // Begins with the same four characters as a real state, so a check of those alone would let it
    // through.
    const char garbage[] = "VC2!\xff\xff\xff\x7f not a state";
    p->setStateInformation (nullptr, 0);
    // Valid bytes with a negative size: the size has to be refused by itself, whatever the pointer
    // holds.
    p->setStateInformation (before.getData(), -5);
    p->setStateInformation (garbage, (int)sizeof (garbage));
    // Gives anything that was wrongly queued the chance to take effect before the states are
    // compared.
    testing_support::pumpMessages (50);

    juce::MemoryBlock after;
    p->getStateInformation (after);
    EXPECT_EQ (after, before);
}
} // namespace
} // namespace services
