// The standalone program's own state files: a file that is not a state is
// refused with a message and changes nothing, and the dialogs open where
// there is a folder to open.

#include "StandaloneRig.h"

#include <gtest/gtest.h>

namespace
{
using test_support::StandaloneRig;

TEST (StandaloneState, AFileIsLoadedOnlyWhenItHoldsAStateAndSaysWhyNot)
{
    StandaloneRig rig ({ { "Fake Two", 2 } });
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto good = folder.getFile().getChildFile ("good.state");
    ASSERT_TRUE (good.replaceWithText ("state-1"));
    ASSERT_TRUE (rig.holder->loadStateFrom (good).isEmpty());
    ASSERT_EQ (rig.processor().state.toString(), "state-1");

    const auto big = folder.getFile().getChildFile ("big.wav");
    {
        juce::FileOutputStream out (big);
        ASSERT_TRUE (out.openedOk());
        out.write ("state", 5);
        ASSERT_TRUE (out.setPosition ((16 << 20) + 1));
        out.writeByte (0);
    }
    struct Case
    {
        const char* what;
        juce::File file;
        const char* says;
    };
    const Case cases[] = {
        { "another kind of file", folder.getFile().getChildFile ("notes.txt"), "holds no state" },
        { "an empty file", folder.getFile().getChildFile ("empty"), "holds no state" },
        { "a file far larger than any state", big, "holds no state" },
        { "a file that is not there", folder.getFile().getChildFile ("missing"), "Couldn't read" },
        { "a folder", folder.getFile(), "Couldn't read" },
    };
    ASSERT_TRUE (cases[0].file.replaceWithText ("shopping list"));
    ASSERT_TRUE (cases[1].file.create());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (rig.holder->loadStateFrom (c.file).contains (c.says));
        EXPECT_EQ (rig.processor().state.toString(), "state-1") << "a refused file changed the state";
    }
}

TEST (StandaloneState, TheDialogsOpenInTheDocumentsFolderOrAtHomeWithoutOne)
{
    const juce::TemporaryFile home;
    ASSERT_TRUE (home.getFile().createDirectory());
    const auto documents = home.getFile().getChildFile ("Documents");
    EXPECT_EQ (juce::StandalonePluginHolder::stateFolder (documents, home.getFile()), home.getFile())
        << "a missing folder would be offered as the file's name";
    ASSERT_TRUE (documents.replaceWithText ("a file, not a folder"));
    EXPECT_EQ (juce::StandalonePluginHolder::stateFolder (documents, home.getFile()), home.getFile());
    ASSERT_TRUE (documents.deleteFile() && documents.createDirectory());
    EXPECT_EQ (juce::StandalonePluginHolder::stateFolder (documents, home.getFile()), documents);
}
} // namespace
