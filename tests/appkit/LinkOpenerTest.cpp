/*
 * Checks which links are let through and what the desktop's opener is then started with. The link
 * table calls isSafeLink directly. The fixture tests put a fake xdg-open first in PATH, call
 * openLink or openFolder, and read back the file that the fake writes. PATH belongs to the whole
 * process, so it is restored after each test.
 */
#include "appkit/LinkOpener.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quorvane::appkit;

TEST (LinkOpener, AcceptsOnlyPlainHttpsLinks)
{
    // The host is held to a narrow form: a query may follow it directly, but a port, a user name
    // or a dot at either end is refused.
    const struct
    {
        const char* link;
        bool safe;
    } cases[] = {
        { "https://tarnwick.com", true },
        { "https://tarnwick.com/quorvane/reverb?utm_source=reverb&utm_medium=plugin", true },
        { "https://tarnwick.com/feed?from=reverb&platform=linux&format=vst3#top", true },
        { "https://dl.tarnwick.com/a%20b/reverb-0.2.0.zip", true },
        { "https://tarnwick.com?x=1", true },
        { "http://tarnwick.com", false },
        { "HTTPS://tarnwick.com", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https://", false },
        { "https:///path", false },
        { "https://.tarnwick.com", false },
        { "https://tarnwick.com./", false },
        { "https://user@tarnwick.com/", false },
        { "https://tarnwick.com:8443/", false },
        { "https://tarnwick.com/$(touch x)", false },
        { "https://tarnwick.com/`id`", false },
        { "https://tarnwick.com/a;b", false },
        { "https://tarnwick.com/a b", false },
        { "https://tarnwick.com/a'b", false },
        { "https://tarnwick.com/a\"b", false },
        { "https://tarnwick.com/a\nb", false },
        { "https://tarnwick.com/a|b", false },
        { "https://tarnwick.com/\xC3\xA9", false },
        { " https://tarnwick.com", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link);
        EXPECT_EQ (isSafeLink (juce::String::fromUTF8 (c.link)), c.safe);
    }
    // The link has 21 + 2100 = 2121 characters, all of a kind the table accepts, so only its
    // length can get it refused.
    EXPECT_FALSE (isSafeLink ("https://tarnwick.com/" + juce::String::repeatedString ("a", 2100)));
}

// A stand-in for the desktop's opener records the arguments it was started with.
class FakeBrowser : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("fake-browser");
        folder.createDirectory();
        record = folder.getChildFile ("opened.txt");
        auto script = folder.getChildFile ("xdg-open");
        // The script prints one line per argument, so a split link would show as extra lines. It
        // writes to a .part file and then renames it, because waitForRecord stops as soon as the
        // record exists and must not read half of it. The flags keep a byte order mark from coming
        // before the #!.
        script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                    record.getFullPathName() + ".part\"\nmv \"" + record.getFullPathName() +
                                    ".part\" \"" + record.getFullPathName() + "\"\n",
                                false, false, "\n");
        script.setExecutePermission (true);

        oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        // The old PATH stays behind the fake's folder so that the script still finds mv.
        setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    void TearDown() override
    {
        setenv ("PATH", oldPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::String waitForRecord (int ms = 3000)
    {
        // Polls every 10 ms. If nothing turns up in time, loading the missing file gives an empty
        // string, which is what the refusal tests expect.
        for (int waited = 0; waited < ms && ! record.existsAsFile(); waited += 10)
            juce::Thread::sleep (10);
        return record.loadFileAsString();
    }

    juce::File folder, record;
    juce::String oldPath;
};

TEST_F (FakeBrowser, SafeLinksReachTheOpenerAsOneArgument)
{
    const juce::URL link ("https://tarnwick.com/feed?from=reverb&platform=linux&format=vst3");
    EXPECT_TRUE (openLink (link));
    EXPECT_EQ (waitForRecord(), "https://tarnwick.com/feed?from=reverb&platform=linux&format=vst3\n");
}

TEST_F (FakeBrowser, UnsafeLinksStartNothing)
{
    for (const auto* link : { "https://tarnwick.com/a;touch${IFS}x", "http://tarnwick.com", "file:///etc/passwd" })
    {
        SCOPED_TRACE (link);
        EXPECT_FALSE (openLink (juce::URL (link)));
    }
    // One wait covers all the links above: a start cannot be ruled out at once, only given 300 ms
    // to show.
    EXPECT_EQ (waitForRecord (300), "");
}

TEST_F (FakeBrowser, WithoutAnOpenerNothingStartsAndItSaysSo)
{
    const auto empty = folder.getChildFile ("empty");
    empty.createDirectory();
    // PATH is replaced here rather than extended, so neither the fake nor the desktop's own
    // xdg-open is found through it.
    setenv ("PATH", empty.getFullPathName().toRawUTF8(), 1);
    EXPECT_FALSE (openLink (juce::URL ("https://tarnwick.com")));
}

// The presets folder opens the same way: whatever its path holds, the opener
// gets it as one argument and no shell ever reads it.
TEST_F (FakeBrowser, AFolderReachesTheOpenerAsOneArgument)
{
    const auto odd = folder.getChildFile ("Pre sets $(touch owned); `id` 'q\"");
    ASSERT_TRUE (odd.createDirectory());
    EXPECT_TRUE (openFolder (odd));
    EXPECT_EQ (waitForRecord(), odd.getFullPathName() + "\n");
    // A shell that expanded the name would run touch in its working directory, so two likely
    // places are checked.
    EXPECT_FALSE (folder.getChildFile ("owned").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("owned").exists());
}

TEST_F (FakeBrowser, OnlyExistingFoldersAreOpened)
{
    EXPECT_FALSE (openFolder (folder.getChildFile ("missing")));
    EXPECT_FALSE (openFolder (folder.getChildFile ("xdg-open"))) << "a file";
    EXPECT_FALSE (openFolder (juce::File()));
    EXPECT_EQ (waitForRecord (300), "");
}
