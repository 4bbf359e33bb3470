#pragma once

// Shared pieces of the update checker's tests: a message loop to pump, a
// settings file in a temporary folder and a check that waits for its Result.

#include "appkit/UpdateChecker.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <optional>

namespace juce
{
// The framework's own single step of the message loop (used by its plug-in
// clients); tests pump with it instead of running a modal loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace tarnwick::test
{

// Dispatches messages until `done` holds or the time is up.
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

// Dispatches whatever arrives during the given time.
inline void pumpFor (int ms)
{
    pumpUntil ([] { return false; }, ms);
}

class TempSettings
{
public:
    TempSettings() : folder (juce::File::createTempFile ("checker-settings"))
    {
        folder.createDirectory();
        file = folder.getChildFile ("Reverb.settings");
        open();
    }

    ~TempSettings()
    {
        properties.reset();
        folder.deleteRecursively();
    }

    // Reads the file anew, as a second program would.
    void open()
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = -1; // only explicit saves
        properties = std::make_unique<juce::PropertiesFile> (file, options);
    }

    juce::PropertiesFile& get() { return *properties; }
    std::function<juce::PropertiesFile*()> provider()
    {
        return [this] { return properties.get(); };
    }

    juce::File folder, file;
    std::unique_ptr<juce::PropertiesFile> properties;
};

using quorvane::appkit::UpdateChecker;

// Starts a check and waits for its Result on this (the message) thread.
inline std::optional<UpdateChecker::Result> runCheck (UpdateChecker& checker, int timeoutMs = 20000)
{
    // Shared, so that a late Result after a failed wait writes nowhere harmful.
    auto result = std::make_shared<std::optional<UpdateChecker::Result>>();
    checker.check ([result] (UpdateChecker::Result r) { *result = std::move (r); });
    pumpUntil ([&result] { return result->has_value(); }, timeoutMs);
    return *result;
}

class CheckerTest : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInit;
};

} // namespace tarnwick::test
