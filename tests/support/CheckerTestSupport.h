#pragma once

// Shared pieces of the update checker's tests: a product record, a message
// loop to pump, a settings file in a temporary folder, a scripted transport
// and a check that waits for its Result.

#include "appkit/UpdateChecker.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace juce
{
// The framework's own single step of the message loop (used by its plug-in
// clients); tests pump with it instead of running a modal loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace tarnwick::test
{

// The identity a product hands the kit, with the values of this product.
inline constexpr quorvane::appkit::ProductRecord testProduct {
    "Tarnwick", "Reverb", "reverb",   "https://tarnwick.com/quorvane/reverb",
    "reverb",   "reverb", 0xFF9778FF, "https://tarnwick.com",
};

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

inline const juce::String site = "https://tarnwick.test";
inline const juce::String productPage = "https://tarnwick.test/quorvane/reverb";

struct Script
{
    bool connects = true;
    int status = 200;
    std::string body;
    bool finishes = true;
    bool blockUntilCancelled = false; // connect() hangs until cancel()
};

struct Calls
{
    std::atomic<int> made { 0 };
    std::atomic<bool> cancelled { false };
    std::mutex mutex;
    juce::String url, headers;
    int timeoutMs = 0;
};

class ScriptedRequest : public UpdateChecker::Request
{
public:
    ScriptedRequest (Script s, std::shared_ptr<Calls> c) : script (std::move (s)), calls (std::move (c)) {}

    bool connect() override
    {
        while (script.blockUntilCancelled && ! cancelled)
            juce::Thread::sleep (1);
        return ! cancelled && script.connects;
    }

    int statusCode() override { return script.status; }

    int read (void* buffer, int count) override
    {
        if (cancelled)
            return 0;
        const auto n = std::min<std::size_t> (static_cast<std::size_t> (count), script.body.size() - position);
        std::memcpy (buffer, script.body.data() + position, n);
        position += n;
        return static_cast<int> (n);
    }

    bool finished() override { return ! cancelled && script.finishes && position == script.body.size(); }

    void cancel() override
    {
        cancelled = true;
        calls->cancelled = true;
    }

private:
    Script script;
    std::shared_ptr<Calls> calls;
    std::atomic<bool> cancelled { false };
    std::size_t position = 0;
};

inline UpdateChecker::Config scriptedConfig (const Script& script, const std::shared_ptr<Calls>& calls,
                                             TempSettings* settings = nullptr)
{
    auto c = UpdateChecker::makeConfig (testProduct, "v0.1.4");
    c.siteUrl = site;
    c.productPage = productPage;
    if (settings != nullptr)
        c.settings = settings->provider();
    c.requestFactory = [script, calls] (const juce::String& url, const juce::String& headers, int timeoutMs) {
        {
            const std::lock_guard<std::mutex> l (calls->mutex);
            calls->url = url;
            calls->headers = headers;
            calls->timeoutMs = timeoutMs;
        }
        ++calls->made;
        return std::make_unique<ScriptedRequest> (script, calls);
    };
    return c;
}

inline Script replying (std::string body)
{
    Script s;
    s.body = std::move (body);
    return s;
}

inline std::string reply (const std::string& latest, const std::string& extra = {})
{
    return R"({"schema":1,"latest":")" + latest + R"(","outdated":true)" + extra + "}";
}

} // namespace tarnwick::test
