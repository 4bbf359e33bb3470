#include "plugin/Settings.h"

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
} // namespace
