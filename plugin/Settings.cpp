#include "plugin/Settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The end of the path's chain of symbolic links, which need not exist yet:
// saving replaces that file and leaves the links as they are. None when the
// links go round in a loop.
std::optional<juce::File> followLinks (const juce::File& file)
{
    std::filesystem::path path (file.getFullPathName().toStdString());
    for (int hops = 0; hops < 40; ++hops)
    {
        std::error_code error;
        if (! std::filesystem::is_symlink (std::filesystem::symlink_status (path, error)))
        {
            const auto resolved = std::filesystem::weakly_canonical (path, error);
            return juce::File (juce::String::fromUTF8 ((error ? path : resolved).c_str()));
        }
        const auto target = std::filesystem::read_symlink (path, error);
        if (error)
            return std::nullopt;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return std::nullopt;
}

// Renames the file to the first free backup name beside it, never replacing
// one: Reverb.settings.bad, then Reverb.settings.bad-2 and so on.
std::optional<juce::File> moveAside (const juce::File& file)
{
    const auto from = file.getFullPathName();
    for (int n = 1; n <= 99; ++n)
    {
        const juce::File backup (from + ".bad" + (n == 1 ? juce::String() : "-" + juce::String (n)));
        const auto to = backup.getFullPathName();
        if (::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_NOREPLACE) == 0)
            return backup;
        if (errno == EEXIST)
            continue;
        // File systems without the no-replace rename: check, then rename.
        if (errno != EINVAL && errno != ENOSYS)
            return std::nullopt;
        if (backup.exists())
            continue;
        return std::rename (from.toRawUTF8(), to.toRawUTF8()) == 0 ? std::optional<juce::File> (backup) : std::nullopt;
    }
    return std::nullopt;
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

Settings::Settings (const juce::File& f) { read (f); }

void Settings::read (const juce::File& f)
{
    const auto where = f.getFullPathName();
    const auto target = followLinks (f);
    if (! target)
        return keepInMemory ("The settings file " + where + " is a loop of symbolic links.");

    struct stat info
    {};
    const bool exists = ::stat (target->getFullPathName().toRawUTF8(), &info) == 0;
    if (! exists && errno != ENOENT)
        return keepInMemory ("The settings file " + where + " cannot be reached.");
    // Opening a FIFO would wait for a writer, and the framework's save would
    // replace whatever stands there.
    if (exists && ! S_ISREG (info.st_mode))
        return keepInMemory ("The settings file " + where + " is not a regular file.");

    open (*target);
    if (! exists || info.st_size == 0 || properties->isValidFile())
        return;

    // There, but unreadable or unparseable (a typo, a broken write, another
    // program's file): the user's file goes aside before anything is saved.
    properties.reset();
    const auto backup = moveAside (*target);
    if (! backup)
        return keepInMemory ("The settings file " + where + " cannot be read and cannot be moved aside.");

    problem = "The settings file " + where + " could not be read; it was kept as " + backup->getFullPathName() +
              " and the settings start from their defaults.";
    juce::Logger::writeToLog (problem);
    open (*target);
}

void Settings::open (const juce::File& target)
{
    // The framework writes through a temporary file beside the target, which
    // needs the folder to exist.
    target.getParentDirectory().createDirectory();
    properties = std::make_unique<juce::PropertiesFile> (target, fileOptions());
}

void Settings::keepInMemory (const juce::String& why)
{
    problem = why + " The settings are kept until the plug-in is unloaded, and the file is left as it is.";
    juce::Logger::writeToLog (problem);

    auto options = fileOptions();
    options.doNotSave = true;
    properties = std::make_unique<juce::PropertiesFile> (juce::File(), options);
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
