#pragma once

// Asks the maker's update service, when the user asks, which release of the
// product is the latest. The request runs on a thread of its own; the answer
// is delivered on the message thread, and what it teaches is kept in the
// settings file so that a known newer release can be shown at any time.

#include "appkit/ProductRecord.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace quorvane::appkit
{

class UpdateChecker : private juce::Thread, private juce::AsyncUpdater
{
public:
    // The outcome of one check.
    struct Result
    {
        bool ok = false;      // the service gave a valid reply
        bool newer = false;   // its latest version is newer than the running one
        juce::String version; // as the service wrote it, e.g. 0.2.0
        juce::String url;     // where to download it; always on the maker's site
        juce::String notes;   // sanitised release notes
        bool reached = false; // the service answered, whatever it said
    };

    // One HTTP exchange. cancel() may come from another thread and makes the
    // pending and every later operation fail at once.
    class Request
    {
    public:
        virtual ~Request() = default;
        virtual bool connect() = 0;
        virtual int statusCode() = 0;
        virtual int read (void* buffer, int count) = 0;
        virtual bool finished() = 0;
        virtual void cancel() = 0;
    };

    // A GET through the framework's web stream.
    class WebRequest : public Request
    {
    public:
        WebRequest (const juce::URL& url, const juce::String& extraHeaders, int timeoutMs);

        bool connect() override;
        int statusCode() override;
        int read (void* buffer, int count) override;
        bool finished() override;
        void cancel() override;

        static constexpr int maxRedirects = 3;

    private:
        juce::WebInputStream stream;
        std::atomic<bool> cancelled { false };
        std::int64_t bytesRead = 0;
    };

    using RequestFactory = std::function<std::unique_ptr<Request> (const juce::String& url,
                                                                   const juce::String& extraHeaders, int timeoutMs)>;

    struct Config
    {
        juce::String clientName;                         // in the thread's name and the User-Agent
        juce::String currentVersion;                     // the running version, e.g. v0.1.4
        std::function<juce::PropertiesFile*()> settings; // empty or null: nothing is read or stored
        // Rereads the settings file from disk; empty: the framework's own reload.
        std::function<void (juce::PropertiesFile&)> reloadSettings;
        juce::String lastSeenKey { "updateLastSeenLatest" };
        juce::String lastCheckKey { "updateLastCheckEpoch" };
        juce::String autoCheckKey { "updateAutoCheck" };
        std::int64_t intervalMs = 86'400'000;
        int timeoutMs = 5000; // clamped to 1000..30000
        juce::String productId;
        juce::String siteUrl; // "https://" and a host name, nothing more
        juce::String productPage;
        RequestFactory requestFactory; // replaces the web request when set
    };

    static Config makeConfig (const ProductRecord& product, const juce::String& versionText);

    // The host of a site address, or empty when the address is not
    // "https://" followed by a plain lower-case host name.
    static juce::String serviceHost (const juce::String& siteUrl);

    explicit UpdateChecker (Config config);

    // Cancels a running request and waits for the thread, at most the
    // time-out plus 3000 ms; a Result not yet delivered is dropped.
    ~UpdateChecker() override;

    // Starts a check unless one is running or waiting for delivery; the
    // newest callback gets the Result, once, on the message thread.
    void check (std::function<void (Result)> callback);

    // A newer release stored by an earlier check (no request is made).
    bool isNewerKnown() const;

    // That release's version, when the stored text has the service's strict
    // form and is newer than the running version; else empty.
    juce::String knownLatest() const;

    juce::String pageUrl() const;
    const Config& getConfig() const noexcept { return config; }

    // The bound the destructor waits for the thread.
    int stopBoundMs() const noexcept { return config.timeoutMs + 3000; }

    static constexpr int bodyLimit = 1'048'576;

private:
    void run() override;
    void handleAsyncUpdate() override;

    Result query();
    Result readReply (const std::string& body) const;
    juce::String chooseUrl (const juce::String& replyUrl) const;
    juce::PropertiesFile* settingsFile() const;
    void forgetStaleRelease();

    Config config;
    std::function<void (Result)> pending;
    Result result;
    bool busy = false;          // message thread: a check is running or waiting for delivery
    juce::CriticalSection lock; // guards only `inFlight`
    Request* inFlight = nullptr;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};

} // namespace quorvane::appkit
