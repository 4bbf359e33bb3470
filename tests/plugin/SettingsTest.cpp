#include "plugin/Settings.h"
#include "support/CheckerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
TEST (Settings, LivesUnderTheConfigFolder)
{
    const juce::File config (juce::CharPointer_UTF8 (std::getenv ("XDG_CONFIG_HOME")));
    EXPECT_EQ (reverb::Settings::settingsFile(), config.getChildFile ("Tarnwick/Reverb/Reverb.settings"));

    const juce::String saved (std::getenv ("XDG_CONFIG_HOME"));
    ::setenv ("XDG_CONFIG_HOME", "relative/path", 1);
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
    first.reset();
    second.reset();

    const auto file = reverb::Settings::settingsFile();
    ASSERT_TRUE (file.existsAsFile()) << "pending changes are written when the last holder lets go";
    EXPECT_TRUE (file.loadFileAsString().contains ("glassMinSeconds"));

    file.replaceWithText (
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"glassMinSeconds\" val=\"4.5\"/></PROPERTIES>");
    auto fresh = reverb::Settings::shared();
    EXPECT_DOUBLE_EQ (fresh->file().getDoubleValue ("glassMinSeconds", 2.5), 4.5);
}

TEST (Settings, AnUnreadableFileGivesDefaults)
{
    const auto file = reverb::Settings::settingsFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("\x01\x02 not a settings file");
    auto settings = reverb::Settings::shared();
    EXPECT_EQ (settings->file().getIntValue ("designWidth", 1280), 1280);
    EXPECT_FALSE (settings->file().getBoolValue ("wetOnlyButton", false));
}

// The update checker writes into the product's shared settings file without
// losing a change that waits there for the automatic save.
class SettingsWithTheChecker : public tarnwick::test::CheckerTest
{
protected:
    tarnwick::test::TempSettings settings;
    std::shared_ptr<tarnwick::test::Calls> calls = std::make_shared<tarnwick::test::Calls>();
};

TEST_F (SettingsWithTheChecker, APendingToggleIsKept)
{
    using namespace tarnwick::test;
    reverb::Settings shared (settings.folder.getChildFile ("shared").getChildFile ("Reverb.settings"));
    auto& file = shared.file();
    file.setValue ("wetOnlyButton", false);
    file.saveIfNeeded();

    // A toggle from the options menu waits for the automatic save.
    file.setValue ("wetOnlyButton", true);

    auto config = scriptedConfig (replying (reply ("0.2.0")), calls);
    config.settings = [&shared] { return &shared.file(); };
    UpdateChecker checker (config);
    EXPECT_TRUE (file.getBoolValue ("wetOnlyButton", false));

    ASSERT_TRUE (runCheck (checker).has_value());
    EXPECT_TRUE (file.getBoolValue ("wetOnlyButton", false));
    EXPECT_EQ (file.getValue ("updateLastSeenLatest"), "0.2.0");
}
} // namespace
