#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace reverb
{
/** The per-user settings file that every deliverable reads and writes.

    One instance per loaded deliverable, created on first use and shared by
    reference count: all processors and editors of one deliverable see the
    same values. The file lies at $XDG_CONFIG_HOME/Tarnwick/Reverb/Reverb.settings
    (~/.config when the variable is unset). */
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

private:
    std::unique_ptr<juce::PropertiesFile> properties;

    JUCE_DECLARE_NON_COPYABLE (Settings)
};

} // namespace reverb
