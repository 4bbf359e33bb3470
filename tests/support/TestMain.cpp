#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// Every plug-in test runs with its own home and configuration folders, so that
// no test reads or writes the real user's files, and with the framework set up.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const auto home = juce::File::createTempFile ("home");
    home.getChildFile (".config").createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
