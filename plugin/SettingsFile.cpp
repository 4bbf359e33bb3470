#include "plugin/SettingsFile.h"

#include "plugin/RegularFile.h"
#include "plugin/XmlScan.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reverb::settingsfile
{
namespace
{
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

// The file's text when it is a regular file that opens without blocking and
// holds no more than the limit allows; none otherwise.
std::optional<juce::MemoryBlock> readWithin (const juce::File& file)
{
    auto stream = openRegularFile (file);
    if (stream == nullptr || stream->getTotalLength() > (juce::int64)maxBytes)
        return std::nullopt;
    juce::MemoryBlock text;
    // One byte more than the limit tells a file that grew since.
    if (stream->readIntoMemoryBlock (text, (juce::int64)maxBytes + 1) > maxBytes)
        return std::nullopt;
    return text;
}

// By the rights the process writes with, its effective user's.
bool folderTakesFiles (const juce::File& folder)
{
    return ::faccessat (AT_FDCWD, folder.getFullPathName().toRawUTF8(), W_OK | X_OK, AT_EACCESS) == 0;
}

class Opener
{
public:
    Opener (const juce::PropertiesFile::Options& o, const Names& n, const juce::File& path)
        : options (o), names (n), where (path.getFullPathName())
    {}

    Opened run (const juce::File& path)
    {
        const auto target = followLinks (path);
        if (! target)
            return inMemory ("is a loop of symbolic links.");

        struct stat info
        {};
        const bool exists = ::stat (target->getFullPathName().toRawUTF8(), &info) == 0;
        if (! exists && errno != ENOENT)
            return inMemory ("cannot be reached.");
        // Opening a FIFO would wait for a writer, and the framework's save
        // would replace whatever stands there.
        if (exists && ! S_ISREG (info.st_mode))
            return inMemory ("is not a regular file.");

        if (! exists || info.st_size == 0)
            return opened (*target);

        // Only what passed the check reaches the framework's reader.
        if (const auto text = readWithin (*target);
            text && isAcceptable (static_cast<const char*> (text->getData()), text->getSize()))
        {
            auto result = opened (*target);
            if (result.properties->isValidFile())
                return result;
        }

        // There, but unreadable, beyond the limits or unparseable (a typo, a
        // broken write, another program's file): the user's file goes aside
        // before anything is saved.
        const auto backup = moveAside (*target);
        if (! backup)
            return inMemory ("cannot be read and cannot be moved aside.");

        auto result = opened (*target);
        if (result.problem.isEmpty())
            result.problem = names.file + " " + where + " could not be read; it was kept as " +
                             backup->getFullPathName() + " and the settings start from their defaults.";
        juce::Logger::writeToLog (result.problem);
        return result;
    }

private:
    Opened opened (const juce::File& target)
    {
        Opened result;
        // The framework writes through a temporary file beside the target,
        // which needs the folder to exist and to take new files.
        const auto folder = target.getParentDirectory();
        if (! folder.createDirectory() || ! folderTakesFiles (folder))
        {
            result.problem = names.file + " " + where + " cannot be saved: its folder " + folder.getFullPathName() +
                             " takes no new files. Changes are kept " + names.keptUntil + ".";
            juce::Logger::writeToLog (result.problem);
        }
        result.properties = std::make_unique<juce::PropertiesFile> (target, options);
        return result;
    }

    Opened inMemory (const juce::String& why)
    {
        Opened result;
        result.problem = names.file + " " + where + " " + why + " The settings are kept " + names.keptUntil +
                         ", and the file is left as it is.";
        juce::Logger::writeToLog (result.problem);

        auto memoryOnly = options;
        memoryOnly.doNotSave = true;
        result.properties = std::make_unique<juce::PropertiesFile> (juce::File(), memoryOnly);
        result.saves = false;
        return result;
    }

    const juce::PropertiesFile::Options& options;
    const Names& names;
    const juce::String where;
};
} // namespace

bool isAcceptable (const char* text, size_t length)
{
    xmlscan::Limits limits;
    limits.maxChildren = maxElements;
    limits.maxAttributes = maxAttributes;
    limits.maxElements = maxElements;
    limits.handEdits = true;
    const int depth = xmlscan::depth (text, length, limits);
    return depth >= 1 && depth <= maxDepth;
}

bool reread (juce::PropertiesFile& properties)
{
    const auto file = properties.getFile();
    // Settings that live in memory only have no file to read.
    if (file == juce::File())
        return false;

    struct stat info
    {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT && properties.reload();

    if (S_ISREG (info.st_mode))
        if (const auto text = readWithin (file);
            text && isAcceptable (static_cast<const char*> (text->getData()), text->getSize()))
            return properties.reload();

    juce::Logger::writeToLog ("The settings file " + file.getFullPathName() +
                              " changed into one that cannot be read; the settings in use stay as they are.");
    return false;
}

Opened open (const juce::File& path, const juce::PropertiesFile::Options& options, const Names& names)
{
    return Opener (options, names, path).run (path);
}
} // namespace reverb::settingsfile
