#include "plugin/Settings.h"

#include "plugin/SettingsFile.h"

#include <cstdlib>

namespace reverb
{
namespace
{
struct SharedCache
{
    juce::SpinLock lock;
    std::weak_ptr<Settings> instance;
};

SharedCache& cache()
{
    static SharedCache c;
    return c;
}

juce::File configFolder()
{
    // A relative XDG path is invalid by the XDG rules and falls back like an unset one.
    if (const char* xdg = std::getenv ("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/')
        return juce::File (juce::CharPointer_UTF8 (xdg));
    return juce::File ("~/.config");
}
} // namespace

juce::PropertiesFile::Options Settings::fileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Reverb";
    options.filenameSuffix = ".settings";
    options.folderName = "Tarnwick/Reverb";
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

juce::File Settings::settingsFile()
{
    return configFolder().getChildFile ("Tarnwick").getChildFile ("Reverb").getChildFile ("Reverb.settings");
}

Settings::Settings (const juce::File& f)
{
    auto opened = settingsfile::open (f, fileOptions(), { "The settings file", "until the plug-in is unloaded" });
    properties = std::move (opened.properties);
    problem = opened.problem;
}

std::shared_ptr<Settings> Settings::shared()
{
    auto& c = cache();
    const juce::SpinLock::ScopedLockType hold (c.lock);

    if (auto live = c.instance.lock())
        return live;

    auto created = std::make_shared<Settings> (settingsFile());
    c.instance = created;
    return created;
}

} // namespace reverb
