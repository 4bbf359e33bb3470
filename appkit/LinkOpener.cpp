/*
 * Checks a web link or a folder path and hands it to the desktop's opener. A link is turned into
 * text once, and the text that isSafeLink accepts is the text launched on Linux and BSD; a folder
 * must exist and have an absolute path. There both routes end in launchDetached, which finds
 * xdg-open on PATH and starts it through two forks. Other platforms use JUCE's own launch calls.
 */
#include "appkit/LinkOpener.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#if JUCE_LINUX || JUCE_BSD
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quorvane::appkit
{
namespace
{
constexpr std::size_t maxLinkBytes = 2048;
const std::string scheme = "https://";

bool isAlnum (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool isHostCharacter (char c) { return isAlnum (c) || c == '-' || c == '.'; }

bool isLinkCharacter (char c)
{
    static const std::string punctuation = "#%&+,-./:=?@_~";
    return isAlnum (c) || punctuation.find (c) != std::string::npos;
}

#if JUCE_LINUX || JUCE_BSD
// The program's full path, found before forking: between fork and exec only
// the plainest calls are safe in a program with threads.
std::string findOnPath (const char* program)
{
    const char* path = std::getenv ("PATH");
    juce::StringArray folders;
    folders.addTokens (path != nullptr ? juce::String::fromUTF8 (path) : juce::String ("/usr/bin:/bin"), ":", {});
    for (const auto& folder : folders)
    {
        // An empty or relative PATH entry becomes an empty File, which never exists, so only
        // absolute folders are searched.
        const auto candidate =
            juce::File::isAbsolutePath (folder) ? juce::File (folder).getChildFile (program) : juce::File();
        if (candidate.existsAsFile() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate.getFullPathName().toStdString();
    }
    return {};
}

// The opener runs in a grandchild that init adopts, so no zombie is left
// behind and the program never waits for the browser.
bool launchDetached (const std::string& address)
{
    const auto program = findOnPath ("xdg-open");
    if (program.empty())
        return false;
    // The array points into `address`. Each fork copies the memory, so the pointers stay valid in
    // the grandchild.
    const char* const argv[] = { "xdg-open", address.c_str(), nullptr };

    const pid_t child = fork();
    if (child < 0)
        return false;

    if (child == 0)
    {
        setsid();
        if (fork() == 0)
        {
            execv (program.c_str(), const_cast<char* const*> (argv));
            // Reached only if execv fails. _exit skips the exit handlers and stream flushing that
            // belong to the parent program.
            _exit (127);
        }
        _exit (0);
    }

    // Waits only for the short-lived first child, again if a signal interrupts. Its exit status
    // says nothing about how xdg-open itself fares.
    int status = 0;
    while (waitpid (child, &status, 0) < 0 && errno == EINTR)
    {}
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
#endif
} // namespace

bool isSafeLink (const juce::String& address)
{
    const auto link = address.toStdString();
    if (link.size() > maxLinkBytes || link.size() <= scheme.size() || link.compare (0, scheme.size(), scheme) != 0)
        return false;

    const auto hostEnd = link.find_first_of ("/?#", scheme.size());
    const auto host =
        link.substr (scheme.size(), hostEnd == std::string::npos ? std::string::npos : hostEnd - scheme.size());
    if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '.')
        return false;
    // ":" and "@" pass the later check of the whole link but not this one, which is what keeps
    // ports and user names out.
    for (const char c : host)
        if (! isHostCharacter (c))
            return false;

    for (const char c : link)
        if (! isLinkCharacter (c))
            return false;
    return true;
}

bool openLink (const juce::URL& url)
{
    const auto address = url.toString (true);
    if (! isSafeLink (address))
        return false;

#if JUCE_LINUX || JUCE_BSD
    return launchDetached (address.toStdString());
#else
    return url.launchInDefaultBrowser();
#endif
}

bool openFolder (const juce::File& folder)
{
    // An absolute path never starts with "-", so the opener cannot take it for an option.
    const auto path = folder.getFullPathName();
    if (! folder.isDirectory() || ! juce::File::isAbsolutePath (path) || ! path.startsWithChar ('/'))
        return false;

#if JUCE_LINUX || JUCE_BSD
    return launchDetached (path.toStdString());
#else
    return folder.startAsProcess();
#endif
}

} // namespace quorvane::appkit
