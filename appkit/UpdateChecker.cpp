#include "appkit/UpdateChecker.h"

#include "appkit/Json.h"
#include "appkit/Version.h"

#include <string>
#include <vector>

namespace quorvane::appkit
{
namespace
{
constexpr int readChunk = 1024;
constexpr std::size_t maxUrlBytes = 2048;
const std::string https = "https://";

juce::String fromView (std::string_view s) { return juce::String::fromUTF8 (s.data(), static_cast<int> (s.size())); }

bool isLowerAlnum (char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The id goes into the query string without escaping, so it is held to characters that need none:
// "verb-2" passes, while "Verb", "-verb" and "a&b" do not.
bool isValidProductId (const std::string& id)
{
    if (id.empty() || id.size() > 64 || id.front() == '-')
        return false;
    for (const char c : id)
        if (! isLowerAlnum (c) && c != '-')
            return false;
    return true;
}

bool isUrlCharacter (char c)
{
    static const std::string punctuation = "#%&+,-./:=?@_~";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           punctuation.find (c) != std::string::npos;
}

// Folds ASCII letters only, independent of the locale, which is enough because serviceHost()
// admits nothing beyond ASCII.
bool equalsIgnoringCase (const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c; };
        if (lower (a[i]) != lower (b[i]))
            return false;
    }
    return true;
}

// The pointer leads into the vector and holds as long as that is left unchanged. With duplicate
// keys the first one wins.
const JsonMember* findMember (const std::vector<JsonMember>& members, const char* key)
{
    for (const auto& m : members)
        if (m.key == key)
            return &m;
    return nullptr;
}

UpdateChecker::Result reachedOnly (bool reached)
{
    UpdateChecker::Result r;
    r.reached = reached;
    return r;
}
} // namespace

//==============================================================================
UpdateChecker::WebRequest::WebRequest (const juce::URL& url, const juce::String& extraHeaders, int timeoutMs)
    : stream (url, false)
{
    stream.withExtraHeaders (extraHeaders).withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (maxRedirects);
}

bool UpdateChecker::WebRequest::connect()
{
    if (cancelled)
        return false;

    // With curl the stream also "connects" to a refused port or after a
    // failed TLS handshake, with status 0: only a real status is an answer.
    return stream.connect (nullptr) && stream.getStatusCode() > 0;
}

int UpdateChecker::WebRequest::statusCode() { return stream.getStatusCode(); }

int UpdateChecker::WebRequest::read (void* buffer, int count)
{
    if (cancelled)
        return 0;

    // The count feeds finished(), which compares it with the announced length.
    const int n = stream.read (buffer, count);
    if (n > 0)
        bytesRead += n;
    return n;
}

bool UpdateChecker::WebRequest::finished()
{
    // Tells a whole body from one cut short: 300 bytes read of 500 announced gives false even
    // though the stream has ended.
    if (cancelled || stream.isError() || ! stream.isExhausted())
        return false;

    const auto total = stream.getTotalLength();
    // A negative length means that none was announced, so the end of the stream is the only sign
    // there is.
    if (total < 0)
        return true;

    // A compressed body's length on the wire differs from what was read.
    const auto encoding = stream.getResponseHeaders()["Content-Encoding"].trim();
    if (encoding.isNotEmpty() && ! encoding.equalsIgnoreCase ("identity"))
        return true;

    return bytesRead >= total;
}

void UpdateChecker::WebRequest::cancel()
{
    // The flag comes first, so that an operation starting from now on gives up by itself while the
    // stream call ends the one under way.
    cancelled = true;
    stream.cancel();
}

//==============================================================================
UpdateChecker::Config UpdateChecker::makeConfig (const ProductRecord& product, const juce::String& versionText)
{
    Config c;
    c.clientName = fromView (product.sourceId);
    c.currentVersion = versionText;
    c.productId = fromView (product.releaseId);
    c.productPage = fromView (product.productPage);
    c.siteUrl = fromView (product.makerSite);
    return c;
}

juce::String UpdateChecker::serviceHost (const juce::String& siteUrl)
{
    const auto site = siteUrl.toStdString();
    // Demanding more than the bare prefix leaves at least one character, which front() and back()
    // below need.
    if (site.size() <= https.size() || site.compare (0, https.size(), https) != 0)
        return {};

    const auto host = site.substr (https.size());
    if (host.size() > 253 || host.front() == '.' || host.front() == '-' || host.back() == '.')
        return {};
    // A slash, a port or a capital letter fails here. query() relies on this when it appends its
    // path directly to the site address.
    for (const char c : host)
        if (! isLowerAlnum (c) && c != '-' && c != '.')
            return {};
    return fromView (host);
}

// The thread base is initialised before the config member, so clientName is read before c is moved
// from.
UpdateChecker::UpdateChecker (Config c) : juce::Thread (c.clientName + " UpdateChecker"), config (std::move (c))
{
    // stopBoundMs() builds on the clamped value: 0 becomes 1000 and 60000 becomes 30000, which
    // puts the bound between 4000 and 33000 ms.
    config.timeoutMs = juce::jlimit (1000, 30000, config.timeoutMs);
    forgetStaleRelease();
}

UpdateChecker::~UpdateChecker()
{
    // The exit signal must precede the lock. query() tests it under the same lock before
    // publishing its request, so either the thread sees the signal or this code sees the request
    // to cancel.
    signalThreadShouldExit();
    {
        const juce::ScopedLock sl (lock);
        if (inFlight != nullptr)
            inFlight->cancel();
    }

    // Never kill the thread: killed inside the HTTP library it would leave
    // the library's lock held and every later request of the process stuck.
    // The cancelled request ends it well within the bound.
    if (! waitForThreadToExit (stopBoundMs()))
    {
        jassertfalse; // a request that ignores cancel()
        waitForThreadToExit (-1);
    }
    // Comes after the thread has ended, since run() could otherwise trigger another update behind
    // it.
    cancelPendingUpdate();
}

void UpdateChecker::check (std::function<void (Result)> callback)
{
    // pending and busy have no lock: call this on the message thread, where handleAsyncUpdate()
    // uses them too.
    pending = std::move (callback);
    if (busy)
        return; // the running check's Result goes to the newest callback

    // The previous check's thread may still be on its way out of run().
    waitForThreadToExit (stopBoundMs());

    if (! startThread())
    {
        // Here the callback runs before check() returns, with every flag of the Result false.
        // Moving it out first lets it call check() again without its new callback being wiped.
        auto failed = std::move (pending);
        pending = nullptr;
        if (failed)
            failed (Result {});
        return;
    }
    // The thread may be done already, but busy is cleared in handleAsyncUpdate(), which the
    // message thread cannot reach until this call is over.
    busy = true;
}

bool UpdateChecker::isNewerKnown() const { return knownLatest().isNotEmpty(); }

// The settings file is shared with other programs and editable by hand: what
// it holds is shown and linked only when it has the service's strict form.
juce::String UpdateChecker::knownLatest() const
{
    auto* file = settingsFile();
    if (file == nullptr)
        return {};

    // With 0.2.0 running, a stored 0.3.0 is returned, while 0.2.0, "v0.3.0" or garbage gives an
    // empty string.
    const auto seen = file->getValue (config.lastSeenKey).toStdString();
    if (! isStrictVersion (seen) || ! isNewerVersion (config.currentVersion.toStdString(), seen))
        return {};
    return fromView (seen);
}

juce::String UpdateChecker::pageUrl() const
{
    return config.productPage.isNotEmpty() ? config.productPage : config.siteUrl;
}

juce::PropertiesFile* UpdateChecker::settingsFile() const { return config.settings ? config.settings() : nullptr; }

void UpdateChecker::forgetStaleRelease()
{
    auto* file = settingsFile();
    if (file == nullptr)
        return;

    // Reloading picks up what another program saved, but it also overwrites
    // this process's values with the older ones on disk: a file with unsaved
    // changes of other holders is newer than the disk and is kept as it is.
    if (! file->needsToBeSaved())
    {
        if (config.reloadSettings)
            config.reloadSettings (*file);
        else
            file->reload();
    }

    const auto seen = file->getValue (config.lastSeenKey);
    if (seen.isNotEmpty() && knownLatest().isEmpty())
    {
        file->removeValue (config.lastSeenKey);
        file->saveIfNeeded();
    }
}

//==============================================================================
void UpdateChecker::run()
{
    auto outcome = query();
    if (threadShouldExit())
        return;

    // Must be written before the trigger, as the message thread reads it without a lock. No second
    // check can overwrite it in the meantime, because busy holds until delivery.
    result = std::move (outcome);
    triggerAsyncUpdate();
}

UpdateChecker::Result UpdateChecker::query()
{
    const auto productId = config.productId.toStdString();
    // A bad id or site ends the check before any request is made, with reached still false.
    if (! isValidProductId (productId) || serviceHost (config.siteUrl).isEmpty())
        return {};

    // The version is reduced to its numbers, so v0.1.4-dev is sent as 0.1.4 and needs no escaping
    // either.
    const auto url = config.siteUrl + "/api/latest?product=" + config.productId +
                     "&v=" + fromView (formatVersion (config.currentVersion.toStdString()));
    const auto headers =
        "User-Agent: " + config.clientName.removeCharacters (" ") + "-UpdateChecker\r\nAccept: application/json";

    std::unique_ptr<Request> request;
    if (config.requestFactory)
        request = config.requestFactory (url, headers, config.timeoutMs);
    else
        request = std::make_unique<WebRequest> (juce::URL (url), headers, config.timeoutMs);

    if (request == nullptr)
        return {};

    {
        const juce::ScopedLock sl (lock);
        if (threadShouldExit())
            return {};
        inFlight = request.get();
    }

    const bool reached = request->connect();
    std::string body;
    bool complete = false;

    if (reached && request->statusCode() == 200)
    {
        // Bounds the body as a whole, 10000 ms at the default time-out, so a server sending a few
        // bytes at a time cannot keep the loop going. It is tested between reads.
        const double deadline = juce::Time::getMillisecondCounterHiRes() + 2.0 * config.timeoutMs;
        std::vector<char> buffer (readChunk);

        // Reaching the limit leaves complete false, so a body of exactly 1048576 bytes is dropped.
        // One byte less still passes, as the next read can report the end.
        while (body.size() < static_cast<std::size_t> (bodyLimit))
        {
            if (threadShouldExit() || juce::Time::getMillisecondCounterHiRes() >= deadline)
                break;

            const int wanted = juce::jmin (readChunk, bodyLimit - static_cast<int> (body.size()));
            const int got = request->read (buffer.data(), wanted);
            if (got > 0)
            {
                // The second jmin keeps a Request that reports more than was asked for from making
                // append() read past the buffer.
                body.append (buffer.data(), static_cast<std::size_t> (juce::jmin (got, wanted)));
                continue;
            }

            // Zero and negative counts both end the loop; finished() decides whether that was the
            // true end or a failure.
            complete = request->finished() && juce::Time::getMillisecondCounterHiRes() < deadline;
            break;
        }
    }

    {
        const juce::ScopedLock sl (lock);
        // Cleared under the lock before the request is destroyed, so the destructor cannot call
        // cancel() on a deleted object.
        inFlight = nullptr;
    }
    request.reset();

    if (threadShouldExit() || body.empty() || ! complete)
        return reachedOnly (reached);

    auto reply = readReply (body);
    // Set even when readReply() refused the body: the service did answer, and handleAsyncUpdate()
    // records the time of the check on that ground.
    reply.reached = true;
    return reply;
}

UpdateChecker::Result UpdateChecker::readReply (const std::string& body) const
{
    if (body.find ('\0') != std::string::npos)
        return {};

    std::vector<JsonMember> members;
    if (! readFlatObject (body, members))
        return {};

    const auto* schema = findMember (members, "schema");
    const auto* latest = findMember (members, "latest");
    const auto* outdated = findMember (members, "outdated");
    const auto* url = findMember (members, "url");
    const auto* notes = findMember (members, "notes");

    // One missing or mistyped required member rejects the whole reply, whereas unknown members are
    // ignored. "outdated" must be a Boolean, but its value is not used: newer comes from comparing
    // the versions here.
    if (schema == nullptr || schema->type != JsonType::Integer || schema->integer != 1)
        return {};
    if (latest == nullptr || latest->type != JsonType::String || ! isStrictVersion (latest->text))
        return {};
    if (outdated == nullptr || outdated->type != JsonType::Boolean)
        return {};
    if (notes != nullptr && notes->type != JsonType::Null && notes->type != JsonType::String)
        return {};

    Result r;
    r.ok = true;
    r.version = fromView (latest->text);
    r.newer = isNewerVersion (config.currentVersion.toStdString(), latest->text);
    if (notes != nullptr && notes->type == JsonType::String)
        r.notes = fromView (sanitiseNotes (notes->text));
    // A missing or unsuitable link does not spoil the reply, since chooseUrl() then gives the
    // product page.
    r.url = chooseUrl (url != nullptr && url->type == JsonType::String ? fromView (url->text) : juce::String());
    return r;
}

// The reply's link when it stays on the maker's site, else the product page.
juce::String UpdateChecker::chooseUrl (const juce::String& replyUrl) const
{
    const auto fallback = pageUrl();
    const auto host = serviceHost (config.siteUrl).toStdString();
    const auto link = replyUrl.toStdString();

    // The minimum length also ensures that the host comparison and the index below stay within the
    // link.
    if (host.empty() || link.size() > maxUrlBytes || link.size() < https.size() + host.size())
        return fallback;
    if (link.compare (0, https.size(), https) != 0)
        return fallback;
    for (const char c : link)
        if (! isUrlCharacter (c))
            return fallback;
    if (! equalsIgnoringCase (link.substr (https.size(), host.size()), host))
        return fallback;

    // The host must end where the match ends. Otherwise a longer name that merely begins with it
    // would pass; a port after the host is refused as well.
    const auto after = https.size() + host.size();
    if (after < link.size() && link[after] != '/' && link[after] != '?' && link[after] != '#')
        return fallback;
    return replyUrl;
}

void UpdateChecker::handleAsyncUpdate()
{
    // Cleared before the callback so that it may start the next check. The copy of result keeps r
    // unchanged if that check finishes early.
    busy = false;
    const Result r = result;

    if (auto* file = settingsFile())
    {
        // A failed check enters neither this branch nor the next, so a release found earlier stays
        // known.
        if (r.ok && r.newer && r.version.isNotEmpty())
        {
            file->setValue (config.lastSeenKey, r.version);
            file->saveIfNeeded();
        }
        if (r.ok && ! r.newer)
        {
            file->removeValue (config.lastSeenKey);
            file->saveIfNeeded();
        }
        if (r.ok || (r.reached && config.productId.isNotEmpty()))
        {
            file->setValue (config.lastCheckKey, juce::String (juce::Time::currentTimeMillis()));
            file->saveIfNeeded();
        }
    }

    auto callback = std::move (pending);
    // A moved-from std::function has no specified content, so it is emptied explicitly.
    pending = nullptr;
    if (callback)
        callback (r);
}

} // namespace quorvane::appkit
