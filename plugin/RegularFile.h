#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

namespace reverb
{
/** Files that come from the user's folders (settings, presets, test loops)
    are opened only when they are regular files: reading a FIFO blocks the
    thread until someone writes to it, and a device never ends. */

/** True when the path names a regular file, after following symbolic links. */
bool isRegularFile (const juce::File& file);

/** Opens the file for reading without blocking and keeps it only when the
    opened object is a regular file; null otherwise. The stream can seek. */
std::unique_ptr<juce::InputStream> openRegularFile (const juce::File& file);

/** The same for a path given as the file system's bytes, which need not be
    UTF-8 (see FileNameText.h). */
bool isRegularFile (const std::string& path);
std::unique_ptr<juce::InputStream> openRegularFile (const std::string& path);

} // namespace reverb
