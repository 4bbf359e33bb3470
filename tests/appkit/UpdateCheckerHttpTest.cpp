// The update checker over real HTTP: the framework's web stream talks to a
// server on 127.0.0.1 that the test starts. Only the test's request factory
// maps the service address to that server.

#include "support/CheckerTestSupport.h"
#include "support/LoopbackServer.h"

#include "appkit/ProductRecord.h"

#include <chrono>
#include <string>

using namespace quorvane::appkit;
using namespace tarnwick::test;

namespace
{
// Newer than the v0.1.4 that the configuration claims to run, so a check that reads it properly
// reports a newer release.
const std::string validReply = R"({"schema":1,"latest":"0.2.0","outdated":true,"notes":"Faster start"})";

// Points a checker at the server behind `origin`. The checker still works with the public site
// address and only the request factory swaps it, which is why results carry the public product
// page as their link.
UpdateChecker::Config httpConfig (const std::string& origin, int timeoutMs = 5000)
{
    auto c = UpdateChecker::makeConfig (testProduct, "v0.1.4");
    c.clientName = "Tarnwick Reverb";
    c.siteUrl = site;
    c.productPage = site + "/quorvane/reverb";
    c.timeoutMs = timeoutMs;
    // Captures the origin by value, since the checker calls this long after the function has
    // returned.
    c.requestFactory = [origin] (const juce::String& url, const juce::String& headers, int timeout) {
        const auto local = url.replace (site, juce::String (origin));
        return std::make_unique<UpdateChecker::WebRequest> (juce::URL (local), headers, timeout);
    };
    return c;
}

// Takes what stands between the first two spaces of the request line: "GET /hop2 HTTP/1.1" gives
// "/hop2".
std::string pathOf (const std::string& head)
{
    const auto start = head.find (' ') + 1;
    return head.substr (start, head.find (' ', start) - start);
}

double elapsedMs (std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - since).count();
}

class Http : public CheckerTest
{};

TEST_F (Http, SendsTheRequestLineAndHeaders)
{
    LoopbackServer server ([] (const std::string&) { return LoopbackServer::withLength (200, validReply); });
    UpdateChecker checker (httpConfig (server.origin()));

    const auto r = runCheck (checker);
    ASSERT_TRUE (r.has_value());
    EXPECT_TRUE (r->ok);

    const auto requests = server.requests();
    // Stops the test unless exactly one request came in, as the lines below read requests[0].
    ASSERT_EQ (requests.size(), 1u);
    const juce::String head (requests[0]);
    // The version is sent without its leading "v": "v0.1.4" becomes v=0.1.4.
    EXPECT_TRUE (head.startsWith ("GET /api/latest?product=reverb&v=0.1.4 HTTP/1.1\r\n")) << requests[0];
    // The agent is built from the client name with its space removed.
    EXPECT_TRUE (head.contains ("\r\nUser-Agent: TarnwickReverb-UpdateChecker\r\n")) << requests[0];
    EXPECT_TRUE (head.contains ("\r\nAccept: application/json\r\n")) << requests[0];
    EXPECT_TRUE (head.contains ("\r\nHost: 127.0.0.1:" + juce::String (server.port()) + "\r\n")) << requests[0];

    // Ours replaces the library's own agent rather than adding a second one.
    EXPECT_EQ (head.toLowerCase().indexOf ("user-agent:"), head.toLowerCase().lastIndexOf ("user-agent:"));
}

// One reply and what the checker should make of it. `reached` tells whether the server answered at
// all, `ok` whether the answer was usable, and `requests` is the number the server must have seen,
// which shows how many redirects were followed.
struct ServerCase
{
    const char* name;
    LoopbackServer::Handler handler;
    bool ok;
    bool reached;
    int requests;
};

// GoogleTest finds this by name and uses it to print the parameter; without it a struct like this
// one is shown as raw bytes.
void PrintTo (const ServerCase& c, std::ostream* os) { *os << c.name; }

class HttpReply : public CheckerTest, public testing::WithParamInterface<ServerCase>
{};

TEST_P (HttpReply, IsReadAndJudged)
{
    const auto& c = GetParam();
    LoopbackServer server (c.handler);
    UpdateChecker checker (httpConfig (server.origin()));

    const auto r = runCheck (checker);
    ASSERT_TRUE (r.has_value());
    EXPECT_EQ (r->ok, c.ok);
    EXPECT_EQ (r->reached, c.reached);
    // Details are compared for good replies alone; a failed check promises nothing about them.
    if (c.ok)
    {
        EXPECT_EQ (r->version, "0.2.0");
        EXPECT_TRUE (r->newer);
        EXPECT_EQ (r->notes, "Faster start");
        EXPECT_EQ (r->url, site + "/quorvane/reverb");
    }
    EXPECT_EQ (server.requestCount(), c.requests);
}

// Answers with redirects until the path reaches /hop<hops>, then with the valid reply. With 3 the
// checker asks for /api/latest, /hop1, /hop2 and /hop3, four requests in all. With 4 the fourth
// request is answered by one more redirect, which must not be followed, so the count stays at four
// and the check fails.
LoopbackServer::Handler redirecting (int hops)
{
    return [hops] (const std::string& head) {
        const auto path = pathOf (head);
        // A path that does not begin with "/hop" is the first request and counts as hop 0.
        const int hop = path.rfind ("/hop", 0) == 0 ? std::stoi (path.substr (4)) : 0;
        return hop < hops ? LoopbackServer::redirect ("/hop" + std::to_string (hop + 1))
                          : LoopbackServer::withLength (200, validReply);
    };
}

// The notFound case carries a valid body on purpose, so that nothing but the status can make it
// fail.
INSTANTIATE_TEST_SUITE_P (
    Cases, HttpReply,
    testing::Values (
        ServerCase { "withLength", [] (const std::string&) { return LoopbackServer::withLength (200, validReply); },
                     true, true, 1 },
        ServerCase { "chunked",
                     [] (const std::string&) {
                         // Cut at bytes 10 and 35, in the middle of the JSON, so no single chunk
                         // can be parsed alone.
                         return LoopbackServer::chunked (
                             { validReply.substr (0, 10), validReply.substr (10, 25), validReply.substr (35) });
                     },
                     true, true, 1 },
        ServerCase { "shortBody",
                     [] (const std::string&) {
                         // The 100 spaces of padding are exactly the bytes cut off below. The JSON
                         // therefore arrives complete, and the length mismatch alone has to fail
                         // the check.
                         auto r = LoopbackServer::withLength (200, validReply + std::string (100, ' '));
                         r.bytes.resize (r.bytes.size() - 100); // promises more than it sends, then closes
                         return r;
                     },
                     false, true, 1 },
        ServerCase { "emptyBody", [] (const std::string&) { return LoopbackServer::withLength (200, ""); }, false, true,
                     1 },
        ServerCase { "notFound", [] (const std::string&) { return LoopbackServer::withLength (404, validReply); },
                     false, true, 1 },
        ServerCase { "serverError", [] (const std::string&) { return LoopbackServer::withLength (503, "busy"); }, false,
                     true, 1 },
        ServerCase { "threeRedirects", redirecting (3), true, true, 4 },
        ServerCase { "fourRedirects", redirecting (4), false, true, 4 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (Http, AClosedPortIsNotReached)
{
    TempSettings settings;
    auto config = httpConfig ("http://127.0.0.1:" + std::to_string (LoopbackServer::closedPort()));
    config.settings = settings.provider();
    UpdateChecker checker (config);

    const auto r = runCheck (checker);
    ASSERT_TRUE (r.has_value());
    EXPECT_FALSE (r->ok);
    EXPECT_FALSE (r->reached);
    // A check that never got through must not be stored as done.
    EXPECT_FALSE (settings.get().containsKey ("updateLastCheckEpoch"));
}

TEST_F (Http, AFailedTlsHandshakeIsNotReached)
{
    // A plain HTTP server never completes the handshake of an https request.
    LoopbackServer server ([] (const std::string&) { return LoopbackServer::withLength (200, validReply); });
    // Same server, other scheme: the client opens a TLS handshake and gets no valid answer to it.
    const auto origin = "https://127.0.0.1:" + std::to_string (server.port());
    UpdateChecker checker (httpConfig (origin, 1000));

    const auto r = runCheck (checker, 15000);
    ASSERT_TRUE (r.has_value());
    EXPECT_FALSE (r->ok);
    EXPECT_FALSE (r->reached);
}

TEST_F (Http, AStalledServerTimesOut)
{
    const struct
    {
        const char* name;
        LoopbackServer::Reply reply;
        bool reached;
    } cases[] = {
        { "silent", { "", true, false }, false },
        { "bodyStops",
          [] {
              // Unlike the shortBody case this cuts into the JSON itself, and the connection then
              // stalls instead of closing. The headers have arrived by then, so the server counts
              // as reached.
              auto r = LoopbackServer::withLength (200, validReply);
              r.bytes.resize (r.bytes.size() - 20);
              r.stallAfterSending = true;
              return r;
          }(),
          true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackServer server ([&c] (const std::string&) { return c.reply; });
        UpdateChecker checker (httpConfig (server.origin(), 1000));

        const auto start = std::chrono::steady_clock::now();
        // Waits longer than the 8 seconds allowed below, so a slow result is still received and
        // measured instead of being lost.
        const auto r = runCheck (checker, 15000);
        ASSERT_TRUE (r.has_value());
        EXPECT_FALSE (r->ok);
        EXPECT_EQ (r->reached, c.reached);
        // Bounded by the time-out (rounded up to seconds by the library) and
        // the read deadline of twice the time-out, with room for a slow machine.
        EXPECT_LT (elapsedMs (start), 8000.0);
    }
}

TEST_F (Http, DestructionDuringAStallReturnsWithinTheBound)
{
    const struct
    {
        const char* name;
        LoopbackServer::Reply reply;
    } cases[] = {
        { "silent", { "", true, false } },
        { "bodyStops",
          [] {
              auto r = LoopbackServer::withLength (200, validReply);
              r.bytes.resize (r.bytes.size() - 20);
              r.stallAfterSending = true;
              return r;
          }() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackServer server ([&c] (const std::string&) { return c.reply; });
        int called = 0;

        // A long time-out: only cancelling can end the request early.
        auto checker = std::make_unique<UpdateChecker> (httpConfig (server.origin(), 20000));
        // Read now, because the checker is gone by the time the bound is compared.
        const int bound = checker->stopBoundMs();
        checker->check ([&called] (UpdateChecker::Result) { ++called; });
        // Makes sure the request is under way; otherwise the destructor might find nothing to
        // cancel and the test would prove little.
        ASSERT_TRUE (server.waitForRequests (1, std::chrono::seconds (10)));
        juce::Thread::sleep (300); // let the worker settle into its wait

        const auto start = std::chrono::steady_clock::now();
        // With a 20 second time-out, finishing in under 5 seconds is possible only if the
        // destructor cancels the request.
        checker.reset();
        const double took = elapsedMs (start);

        EXPECT_LT (took, bound);
        EXPECT_LT (took, 5000.0); // cancelled, not waited out
        // Gives a callback already queued the chance to run; after destruction none may arrive.
        pumpFor (50);
        EXPECT_EQ (called, 0);
    }

    // The HTTP library is still usable: its lock was not left held.
    LoopbackServer good ([] (const std::string&) { return LoopbackServer::withLength (200, validReply); });
    UpdateChecker checker (httpConfig (good.origin()));
    const auto r = runCheck (checker, 15000);
    ASSERT_TRUE (r.has_value());
    EXPECT_TRUE (r->ok);
}
} // namespace
