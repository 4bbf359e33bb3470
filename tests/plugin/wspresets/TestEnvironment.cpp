#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
// Every test program runs with its own home and configuration folders, so that
// no test reads or writes the real user's presets or settings.
class TemporaryHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = juce::File::createTempFile ("home");
        home.getChildFile (".config").createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        framework = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        framework.reset();
        home.deleteRecursively();
    }

private:
    juce::File home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> framework;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new TemporaryHome);
} // namespace
