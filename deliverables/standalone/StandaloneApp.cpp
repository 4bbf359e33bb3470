// The standalone program: one window that plays the effect on an audio
// interface, with the program's own properties file for the audio setup,
// the input mute, the effect's state and the window position.

#include "deliverables/standalone/StandaloneWindow.h"
#include "deliverables/standalone/TerminationSignal.h"
#include "plugin/Settings.h"
#include "plugin/SettingsFile.h"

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

// By the same rules as the settings every deliverable shares: whatever
// stands in the file's place neither stops the program nor is lost.
settingsfile::Opened openProgramSettings()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Reverb";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    return settingsfile::open (programSettingsFile(), options,
                               { "The program's settings file", "until the program quits" });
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
        auto opened = openProgramSettings();
        settings = std::move (opened.properties);
        settingsSave = opened.saves;
        window = std::make_unique<StandaloneWindow> (
            *settings, [] { return juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_Standalone); });
        window->setVisible (true);

        // A logout ends the program as its close button does.
        termination = std::make_unique<TerminationSignal> ([] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });

        if (opened.problem.isNotEmpty())
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Program settings"),
                                                    opened.problem);
    }

    void shutdown() override
    {
        window = nullptr;
        if (settings != nullptr && settingsSave && ! settings->saveIfNeeded())
            juce::Logger::writeToLog ("The program's settings file " + programSettingsFile().getFullPathName() +
                                      " could not be saved; this session's changes are lost.");
        settings = nullptr;
        termination = nullptr;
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
    bool settingsSave = true;
    std::unique_ptr<StandaloneWindow> window;
    std::unique_ptr<TerminationSignal> termination;
};

} // namespace reverb

JUCE_CREATE_APPLICATION_DEFINE (reverb::StandaloneApp)
