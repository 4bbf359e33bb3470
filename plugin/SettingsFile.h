#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace reverb::settingsfile
{
/** A settings file in the user's folders (the one every deliverable shares,
    the standalone program's own), opened so that nothing that may stand in
    its place stops, crashes or loses anything:

    - only a regular file is read, opened without blocking, so that a FIFO or a
      device never holds up the thread; a symbolic link is read and written
      through to its target and stays a link;
    - a file is checked before the framework's reader sees it: the framework's
      XML form only, within the limits below; its recursive reader would
      overflow the stack on a deeply nested file, and its binary forms may
      unpack to gigabytes;
    - a file that exists but cannot be read, is beyond the limits or cannot be
      parsed is moved aside to a backup name (.bad, .bad-2, ...) before anything
      is saved, and the settings start from their defaults; an empty file
      counts as none;
    - a path that is no regular file (a FIFO, a device, a folder) or a loop of
      links is neither read nor replaced: the settings live in memory only;
    - a file whose folder takes no new files can be read but not saved.
    Each case is told in `problem` and in the framework's log. */

// Limits of the text, each a generous multiple of what the product writes (the
// standalone program's file, the larger one, holds the effect's state of a
// few kilobytes beside its audio setup; a few dozen values in all).
constexpr size_t maxBytes = 4u << 20;
constexpr int maxDepth = 32;
constexpr int maxElements = 4096;
constexpr int maxAttributes = 256;

// How the texts name the file and how long its settings are kept when they
// cannot be saved, for example "The settings file" and "until the plug-in is
// unloaded".
struct Names
{
    juce::String file;
    juce::String keptUntil;
};

struct Opened
{
    std::unique_ptr<juce::PropertiesFile> properties; // never null
    // Why the file on disk is not in use as it stood or cannot take changes,
    // in words for the user; empty when it was read or did not exist yet.
    juce::String problem;
    // False when the settings live in memory only and nothing is ever saved.
    bool saves = true;
};

Opened open (const juce::File& path, const juce::PropertiesFile::Options& options, const Names& names);

// Rereads the file from disk, as the framework's reload does, when it still
// passes the checks of `open`; otherwise the values in memory stay as they
// are and the reason goes to the framework's log. False when nothing was read.
bool reread (juce::PropertiesFile& properties);

// Whether text is a document that may reach the framework's reader.
bool isAcceptable (const char* text, size_t length);
} // namespace reverb::settingsfile
