// The standalone program: one window that plays the effect on an audio
// interface, with the program's own properties file for the audio setup,
// the input mute, the effect's state and the window position.

#include "deliverables/standalone/StandaloneWindow.h"
#include "plugin/Settings.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

namespace reverb
{
namespace
{
// The program's own file lies beside the maker's folder that holds the
// settings every deliverable shares: $XDG_CONFIG_HOME/Reverb.settings.
juce::File programSettingsFile()
{
    const auto makerFolder = Settings::settingsFile().getParentDirectory().getParentDirectory();
    return makerFolder.getParentDirectory().getChildFile ("Reverb.settings");
}

std::unique_ptr<juce::PropertiesFile> openProgramSettings()
{
    const auto file = programSettingsFile();
    file.getParentDirectory().createDirectory();

    juce::PropertiesFile::Options options;
    options.applicationName = "Reverb";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    return std::make_unique<juce::PropertiesFile> (file, options);
}
} // namespace

class StandaloneApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return StandaloneWindow::title; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        settings = openProgramSettings();
        window = std::make_unique<StandaloneWindow> (
            *settings, [] { return juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_Standalone); });
        window->setVisible (true);
    }

    void shutdown() override
    {
        window = nullptr;
        if (settings != nullptr)
            settings->saveIfNeeded();
        settings = nullptr;
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->getHolder().savePluginState();

        // Open dialogs close first; asking again lets them finish.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
            return;
        }
        quit();
    }

private:
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<StandaloneWindow> window;
};

} // namespace reverb

JUCE_CREATE_APPLICATION_DEFINE (reverb::StandaloneApp)
