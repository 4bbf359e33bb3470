#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// Declared here: the X11 headers and the test framework do not mix.
void internWindowManagerAtoms();

// The editor's widget tests run on a virtual display with their own home and
// configuration folders, so no test touches the real user's files.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const auto home = juce::File::createTempFile ("home");
    home.getChildFile (".config").createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    internWindowManagerAtoms();

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
