#include "plugin/Settings.h"
#include "support/CheckerTestSupport.h"
#include "support/FileTraps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace
{
TEST (Settings, LivesUnderTheConfigFolder)
{
    const juce::File config (juce::CharPointer_UTF8 (std::getenv ("XDG_CONFIG_HOME")));
    EXPECT_EQ (reverb::Settings::settingsFile(), config.getChildFile ("Tarnwick/Reverb/Reverb.settings"));

    // Copied before setenv, which may overwrite or release the text that getenv returned. It is
    // put back at the end because later tests in this process find their file through it.
    const juce::String saved (std::getenv ("XDG_CONFIG_HOME"));
    ::setenv ("XDG_CONFIG_HOME", "relative/path", 1);
    // A relative path in this variable does not count, so the result is the same as with the
    // variable unset.
    EXPECT_EQ (reverb::Settings::settingsFile(), juce::File ("~/.config/Tarnwick/Reverb/Reverb.settings"));
    ::unsetenv ("XDG_CONFIG_HOME");
    EXPECT_EQ (reverb::Settings::settingsFile(), juce::File ("~/.config/Tarnwick/Reverb/Reverb.settings"));
    ::setenv ("XDG_CONFIG_HOME", saved.toRawUTF8(), 1);
}

TEST (Settings, OneInstanceWhileHeldAndARereadAfterTheLastRelease)
{
    auto first = reverb::Settings::shared();
    auto second = reverb::Settings::shared();
    ASSERT_EQ (first, second);

    EXPECT_TRUE (first->file().getBoolValue ("balanceStrip", true)) << "missing keys read their defaults";
    first->file().setValue ("glassMinSeconds", 3.25);
    // Both holders have to let go: the file is written when the last reference disappears, and the
    // checks on the file below rely on that.
    first.reset();
    second.reset();

    const auto file = reverb::Settings::settingsFile();
    ASSERT_TRUE (file.existsAsFile()) << "pending changes are written when the last holder lets go";
    EXPECT_TRUE (file.loadFileAsString().contains ("glassMinSeconds"));

    // Written while nobody holds the settings. The next holder must read 4.5 from disk; 3.25 would
    // mean the old object had been kept alive.
    file.replaceWithText (
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"glassMinSeconds\" val=\"4.5\"/></PROPERTIES>");
    auto fresh = reverb::Settings::shared();
    EXPECT_DOUBLE_EQ (fresh->file().getDoubleValue ("glassMinSeconds", 2.5), 4.5);
}

TEST (Settings, AnUnreadableFileGivesDefaults)
{
    const auto file = reverb::Settings::settingsFile();
    // This test may run first or alone, when nothing has created the folder yet.
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("\x01\x02 not a settings file");
    auto settings = reverb::Settings::shared();
    EXPECT_EQ (settings->file().getIntValue ("designWidth", 1280), 1280);
    EXPECT_FALSE (settings->file().getBoolValue ("wetOnlyButton", false));
}

// A folder of its own, open to every user so that a test may give up the
// process's rights inside it.
struct OpenFolder
{
    // Picks an unused name and creates nothing; the constructor makes the folder.
    juce::File root = juce::File::createTempFile ("settings");
    OpenFolder()
    {
        // The mode is set by a separate chmod, since the umask would take rights away from a newly
        // created folder.
        root.createDirectory();
        ::chmod (root.getFullPathName().toRawUTF8(), 0777);
    }
    // The tests declare the folder before the Settings that use it, so it is removed after they
    // are gone and no late save meets a deleted folder.
    ~OpenFolder() { root.deleteRecursively(); }

    juce::File file (const char* name) const { return root.getChildFile (name); }
};

std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

const std::string goodFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"glassMinSeconds\" val=\"4.5\"/>\n"
    "  <VALUE name=\"colourfulModes\" val=\"0\"/>\n</PROPERTIES>\n";

std::string repeated (const std::string& piece, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += piece;
    return s;
}

// A settings document around the given values.
std::string properties (const std::string& inside)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n" + inside + "</PROPERTIES>\n";
}

// A well-formed value nested this deep: the framework's reader recurses once per level.
std::string nestedValue (int levels)
{
    return "<VALUE name=\"glassMinSeconds\">" + repeated ("<a>", levels) + repeated ("</a>", levels) + "</VALUE>";
}

// The framework's binary forms, which its reader tries first whatever the
// file's format: a magic number, a count, then names and values.
std::string binaryFile (bool compressed)
{
    juce::MemoryOutputStream values;
    values.writeInt (1);
    values.writeString ("glassMinSeconds");
    values.writeString ("4.5");

    juce::MemoryOutputStream file;
    file.writeInt ((int)(compressed ? juce::ByteOrder::makeInt ('C', 'P', 'R', 'P')
                                    : juce::ByteOrder::makeInt ('P', 'R', 'O', 'P')));
    if (compressed)
    {
        juce::GZIPCompressorOutputStream zipped (file, 9);
        zipped.write (values.getData(), values.getDataSize());
    }
    else
    {
        file.write (values.getData(), values.getDataSize());
    }
    return std::string (static_cast<const char*> (file.getData()), file.getDataSize());
}

TEST (SettingsFile, AFileThatCannotBeReadIsMovedAsideNotReplaced)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        { "one typo",
          "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"glassMinSeconds\" val=\"4.5/>\n</PROPERTIES>\n" },
        { "garbage", "\x01\x02 not a settings file" },
        { "another document", "<?xml version=\"1.0\"?><OTHER/>" },
        { "cut short", goodFile.substr (0, goodFile.size() / 2) },
        { "nested 30,000 deep", properties (nestedValue (30000)) },
        { "nested a little beyond the limit", properties (nestedValue (31)) },
        { "a document type", "<!DOCTYPE PROPERTIES [<!ENTITY e \"<a><a>\">]>" + properties ("&e;") },
        // "<!-->" opens a comment and does not close it: the framework's
        // reader ends this one inside the character data and then loops for
        // ever on the instruction and the text after it.
        { "a comment that its own opening does not close",
          properties ("<!--><VALUE name=\"note\"><![CDATA[x --><?x?>a]]></VALUE>") },
        // To the framework's reader a stray continuation byte or an
        // overlong form may be a '<': this one hides an instruction and text
        // inside an element, on which it loops for ever.
        { "an overlong bracket", properties ("\n\xc0\xbc?>P#R\\IG>\xc0\xbc?>E5PA\"") },
        { "a stray continuation byte", properties ("\xbc?>x") },
        { "a sequence cut short at the end", goodFile + "<!-- \xf0-->" },
        { "a value given twice", properties ("<VALUE name=\"glassMinSeconds\" val=\"4.5\" val=\"3\"/>") },
        { "the framework's binary form", binaryFile (false) },
        { "the framework's compressed form", binaryFile (true) },
        { "more than 4 MiB", properties ("<VALUE name=\"x\" val=\"" + std::string (4u << 20, 'x') + "\"/>") },
        { "more than 4,096 values", properties (repeated ("<VALUE name=\"glassMinSeconds\" val=\"4.5\"/>", 4096)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OpenFolder folder;
        const auto path = folder.file ("Reverb.settings");
        ASSERT_TRUE (path.replaceWithData (c.bytes.data(), c.bytes.size()));
        {
            reverb::Settings settings (path);
            EXPECT_DOUBLE_EQ (settings.file().getDoubleValue ("glassMinSeconds", 2.5), 2.5);
            EXPECT_TRUE (settings.lastError().contains (folder.file ("Reverb.settings.bad").getFullPathName()))
                << settings.lastError();
            settings.file().setValue ("scale", 1.5);
            EXPECT_TRUE (settings.file().saveIfNeeded());
        }
        EXPECT_EQ (bytesOf (folder.file ("Reverb.settings.bad")), c.bytes) << "the user's file, as it was";
        EXPECT_TRUE (bytesOf (path).find ("scale") != std::string::npos) << "later changes are saved";
    }
}

// What hand edits bring and what the product writes at its largest is read
// as it stands.
TEST (SettingsFile, HandEditsAndLargeFilesWithinTheLimitsAreRead)
{
    const std::string value = "  <VALUE name=\"glassMinSeconds\" val=\"4.5\"/>\n";
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        { "a byte-order mark and comments",
          "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- mine -->\n<PROPERTIES><!-- old: 3 -->\n" + value +
              "</PROPERTIES>\n<!-- end -->\n" },
        { "character data", properties ("<VALUE name=\"note\"><![CDATA[<x>]]></VALUE>" + value) },
        { "nested to the limit", properties (nestedValue (30) + value) },
        { "a state of 1.4 MB beside 2,000 values",
          properties ("<VALUE name=\"filterState\" val=\"" + std::string (1400000, 'A') + "\"/>" +
                      repeated ("<VALUE name=\"k\" val=\"1\"/>", 2000) + value) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OpenFolder folder;
        const auto path = folder.file ("Reverb.settings");
        ASSERT_TRUE (path.replaceWithData (c.bytes.data(), c.bytes.size()));
        reverb::Settings settings (path);
        EXPECT_TRUE (settings.lastError().isEmpty()) << settings.lastError();
        EXPECT_DOUBLE_EQ (settings.file().getDoubleValue ("glassMinSeconds", 2.5), 4.5);
        EXPECT_FALSE (folder.file ("Reverb.settings.bad").exists());
    }
}

// A folder that takes no new files: the framework's save, which writes a file
// beside the target and renames it, fails there. The file is read, and the
// user is told that changes will not last.
TEST (SettingsFile, AFileInAFolderThatTakesNoFilesIsReadAndSaysItCannotBeSaved)
{
    OpenFolder folder;
    const auto inside = folder.file ("locked");
    inside.createDirectory();
    const auto path = inside.getChildFile ("Reverb.settings");
    ASSERT_TRUE (path.replaceWithData (goodFile.data(), goodFile.size()));
    ASSERT_EQ (::chmod (inside.getFullPathName().toRawUTF8(), 0555), 0);
    {
        test_support::Unprivileged asUser;
        ASSERT_TRUE (asUser.inForce());
        reverb::Settings settings (path);
        EXPECT_DOUBLE_EQ (settings.file().getDoubleValue ("glassMinSeconds", 2.5), 4.5);
        EXPECT_TRUE (settings.lastError().contains ("cannot be saved")) << settings.lastError();
        settings.file().setValue ("scale", 1.5);
        EXPECT_FALSE (settings.file().saveIfNeeded());

        // The folder cannot be made either.
        reverb::Settings nowhere (inside.getChildFile ("sub/Reverb.settings"));
        EXPECT_TRUE (nowhere.lastError().contains ("cannot be saved")) << nowhere.lastError();
    }
    ::chmod (inside.getFullPathName().toRawUTF8(), 0755);
    EXPECT_EQ (bytesOf (path), goodFile);
}

TEST (SettingsFile, AnEarlierBackupIsKeptToo)
{
    OpenFolder folder;
    const auto path = folder.file ("Reverb.settings");
    // The first backup name is already taken, so the new one must get "-2". Overwriting would lose
    // the content the user had kept from an earlier time.
    ASSERT_TRUE (folder.file ("Reverb.settings.bad").replaceWithText ("first"));
    ASSERT_TRUE (path.replaceWithText ("second"));

    reverb::Settings settings (path);
    EXPECT_TRUE (settings.lastError().contains ("Reverb.settings.bad-2")) << settings.lastError();
    EXPECT_EQ (bytesOf (folder.file ("Reverb.settings.bad")), "first");
    EXPECT_EQ (bytesOf (folder.file ("Reverb.settings.bad-2")), "second");
}

TEST (SettingsFile, AFileThisUserMayNotReadIsKept)
{
    OpenFolder folder;
    const auto path = folder.file ("Reverb.settings");
    ASSERT_TRUE (path.replaceWithData (goodFile.data(), goodFile.size()));
    ASSERT_EQ (::chmod (path.getFullPathName().toRawUTF8(), 0), 0);
    {
        // Root may read a file even with mode 0, so the test gives up its rights for this scope.
        // Moving the file needs write access to the folder, not to the file, which is why the
        // folder is open to everyone.
        test_support::Unprivileged asUser;
        ASSERT_TRUE (asUser.inForce());
        reverb::Settings settings (path);
        EXPECT_TRUE (settings.lastError().isNotEmpty());
        settings.file().setValue ("scale", 1.5);
        settings.file().saveIfNeeded();
    }
    // A moved file keeps its mode of 0, so it is made readable before its bytes are compared.
    const auto backup = folder.file ("Reverb.settings.bad");
    ::chmod (backup.getFullPathName().toRawUTF8(), 0644);
    EXPECT_EQ (bytesOf (backup), goodFile);
}

TEST (SettingsFile, AnEmptyFileIsNoProblem)
{
    OpenFolder folder;
    const auto path = folder.file ("Reverb.settings");
    // Zero bytes are not valid XML either, but there is nothing to preserve: no error is reported
    // and no backup is made.
    ASSERT_TRUE (path.create());
    reverb::Settings settings (path);
    EXPECT_TRUE (settings.lastError().isEmpty()) << settings.lastError();
    EXPECT_FALSE (folder.file ("Reverb.settings.bad").exists());
}

TEST (SettingsFile, AFifoIsNeitherReadNorReplaced)
{
    OpenFolder folder;
    const auto path = folder.file ("Reverb.settings");
    ASSERT_TRUE (test_support::makeFifo (path));

    // Opening a pipe for reading waits until somebody opens it for writing, so a plain open would
    // hang. The helper checks that loading and saving both return. The new value lives on in
    // memory, and the pipe is still a pipe afterwards.
    EXPECT_TRUE (test_support::returnsWithoutWaitingOn (path, [&] {
        reverb::Settings settings (path);
        EXPECT_EQ (settings.file().getIntValue ("designWidth", 1280), 1280);
        EXPECT_TRUE (settings.lastError().contains ("not a regular file")) << settings.lastError();
        settings.file().setValue ("scale", 1.5);
        EXPECT_TRUE (settings.file().getDoubleValue ("scale") == 1.5) << "kept in memory";
        settings.file().saveIfNeeded();
    }));
    EXPECT_TRUE (test_support::isFifo (path));
}

TEST (SettingsFile, OtherThingsInItsPlaceAreLeftAlone)
{
    OpenFolder folder;
    const auto path = folder.file ("Reverb.settings");
    struct Case
    {
        const char* name;
        std::function<void()> make;
        const char* says;
    };
    const Case cases[] = {
        { "a folder", [&] { path.getChildFile ("inside").create(); }, "not a regular file" },
        { "a loop of links",
          [&] { ::symlink (path.getFullPathName().toRawUTF8(), path.getFullPathName().toRawUTF8()); },
          "loop of symbolic links" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clears what the case before left behind, as both use the same path.
        path.deleteRecursively();
        c.make();
        {
            reverb::Settings settings (path);
            EXPECT_TRUE (settings.lastError().contains (c.says)) << settings.lastError();
            settings.file().setValue ("scale", 1.5);
            // Saving must report failure here: success would mean that the folder or the link had
            // been replaced by a file.
            EXPECT_FALSE (settings.file().saveIfNeeded());
        }
        EXPECT_FALSE (path.existsAsFile());
        EXPECT_FALSE (folder.file ("Reverb.settings.bad").exists());
    }
    // The loop ran last and nothing removed its link, so it must still be there.
    EXPECT_TRUE (path.isSymbolicLink());
}

TEST (SettingsFile, ASymbolicLinkIsReadAndWrittenThrough)
{
    OpenFolder folder;
    const auto target = folder.file ("elsewhere/mine.settings");
    target.getParentDirectory().createDirectory();
    ASSERT_TRUE (target.replaceWithData (goodFile.data(), goodFile.size()));
    // Its folder exists but the file does not, so saving through the link has to create it at the
    // far end.
    const auto dangling = folder.file ("elsewhere/new.settings");

    struct Case
    {
        const char* name;
        juce::String linkText;
        juce::File target;
    };
    const Case cases[] = {
        { "absolute link", target.getFullPathName(), target },
        { "relative link", "../elsewhere/mine.settings", target },
        { "link to a file not there yet", dangling.getFullPathName(), dangling },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto link = folder.file ("config/Reverb.settings");
        link.getParentDirectory().createDirectory();
        // Removes the link itself and not the file it points to, so the target is there for the
        // next case.
        link.deleteFile();
        ASSERT_EQ (::symlink (c.linkText.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
        {
            reverb::Settings settings (link);
            EXPECT_TRUE (settings.lastError().isEmpty()) << settings.lastError();
            // The third case points to a file that does not exist yet, so it has no stored 4.5 to
            // read.
            if (c.target == target)
            {
                EXPECT_DOUBLE_EQ (settings.file().getDoubleValue ("glassMinSeconds", 2.5), 4.5);
            }
            settings.file().setValue ("scale", 1.75);
            EXPECT_TRUE (settings.file().saveIfNeeded());
        }
        // Saving by writing a new file and renaming it over the link would leave a regular file
        // here and the target unchanged.
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_TRUE (bytesOf (c.target).find ("1.75") != std::string::npos);
    }
}

// The update checker writes into the product's shared settings file without
// losing a change that waits there for the automatic save.
class SettingsWithTheChecker : public tarnwick::test::CheckerTest
{
protected:
    // Supplies a temporary folder, so the test does not write to the settings file used by the
    // tests above.
    tarnwick::test::TempSettings settings;
    std::shared_ptr<tarnwick::test::Calls> calls = std::make_shared<tarnwick::test::Calls>();
};

TEST_F (SettingsWithTheChecker, APendingToggleIsKept)
{
    using namespace tarnwick::test;
    reverb::Settings shared (settings.folder.getChildFile ("shared").getChildFile ("Reverb.settings"));
    auto& file = shared.file();
    // Puts false on disk first. The later true then exists in memory alone, and re-reading the
    // file would visibly bring false back.
    file.setValue ("wetOnlyButton", false);
    file.saveIfNeeded();

    // A toggle from the options menu waits for the automatic save.
    file.setValue ("wetOnlyButton", true);

    auto config = scriptedConfig (replying (reply ("0.2.0")), calls);
    // The checker gets the object that is already open, not a path. A second object on the same
    // file would hold its own copy of the values, and the two would overwrite each other when
    // saving. "shared" is declared before the checker and so outlives it.
    config.settings = [&shared] { return &shared.file(); };
    UpdateChecker checker (config);
    // Checked once after construction and again after the check, because either step could reload
    // the file and drop the waiting value.
    EXPECT_TRUE (file.getBoolValue ("wetOnlyButton", false));

    ASSERT_TRUE (runCheck (checker).has_value());
    EXPECT_TRUE (file.getBoolValue ("wetOnlyButton", false));
    EXPECT_EQ (file.getValue ("updateLastSeenLatest"), "0.2.0");
}
} // namespace
