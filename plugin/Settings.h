#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace reverb
{
/** The per-user settings file that every deliverable reads and writes.

    One instance per loaded deliverable, created on first use and shared by
    reference count: all processors and editors of one deliverable see the
    same values. The file lies at $XDG_CONFIG_HOME/Tarnwick/Reverb/Reverb.settings
    (~/.config when the variable is unset).

    A user's file is never lost, and no file in its place stops or crashes the
    deliverable: it is opened by the rules of settingsfile::open (a link is
    written through, a broken or hostile file is moved aside before anything
    is saved, a FIFO or a folder is left alone and the settings live in memory
    only). `lastError` says which happened. */
class Settings
{
public:
    /** The deliverable's live instance, or a new one that reads the file. */
    static std::shared_ptr<Settings> shared();

    /** Where the file lives for the current environment. */
    static juce::File settingsFile();

    static juce::PropertiesFile::Options fileOptions();

    explicit Settings (const juce::File& file);

    juce::PropertiesFile& file() noexcept { return *properties; }

    /** Why the file on disk is not in use as it stood or cannot be saved, in
        words for the user; empty when it was read or did not exist yet. */
    const juce::String& lastError() const noexcept { return problem; }

private:
    std::unique_ptr<juce::PropertiesFile> properties;
    juce::String problem;

    JUCE_DECLARE_NON_COPYABLE (Settings)
};

} // namespace reverb
