// The update checker against scripted transports: the reply rules, what it
// stores, and its life cycle. The real HTTP path is in UpdateCheckerHttpTest.

#include "support/CheckerTestSupport.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

using namespace quorvane::appkit;
using namespace tarnwick::test;

namespace
{

//==============================================================================
struct ReplyCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // Held as a std::string because the zeroByte case carries an embedded NUL, at which a plain C
    // string would end.
    std::string body;
    bool ok;
    // Compared for refused replies too, where it must be false: a reply that failed the rules
    // can't announce a release.
    bool newer;
    juce::String url; // expected link; empty means the product page
    juce::String notes;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo (const ReplyCase& c, std::ostream* os) { *os << c.name; }

class Reply : public CheckerTest, public testing::WithParamInterface<ReplyCase>
{};

// Sends one body through a complete check. An accepted reply ends up with a link to open, its own
// or the product page; a refused one must come back without a version, link or notes.
TEST_P (Reply, IsJudgedByTheServiceRules)
{
    const auto& c = GetParam();
    auto calls = std::make_shared<Calls>();
    UpdateChecker checker (scriptedConfig (replying (c.body), calls));

    const auto r = runCheck (checker);
    ASSERT_TRUE (r.has_value());
    // The transport connected and answered, so reached holds even when the body is refused. Only
    // ok tells whether the reply was usable.
    EXPECT_TRUE (r->reached);
    EXPECT_EQ (r->ok, c.ok);
    EXPECT_EQ (r->newer, c.newer);
    if (c.ok)
    {
        // A link that breaks the rules doesn't fail the reply, it is swapped for the product page.
        // urlWithPort, for example, keeps ok and newer true but yields productPage.
        EXPECT_EQ (r->url, c.url.isEmpty() ? productPage : c.url);
        EXPECT_EQ (r->notes, c.notes);
    }
    else
    {
        // In notesNumber the latest member is a valid 0.2.0, yet the bad notes refuse the whole
        // reply, so that version must not show up here.
        EXPECT_TRUE (r->version.isEmpty());
        EXPECT_TRUE (r->url.isEmpty());
        EXPECT_TRUE (r->notes.isEmpty());
    }
}

// The prefix has 22 characters, so this link has 22 + 2027 = 2049, one more than is accepted.
const std::string longUrl = "https://tarnwick.test/" + std::string (2048 - 22 + 1, 'a');
// 22 + 2026 = 2048 characters, the longest link that is still passed on unchanged.
const std::string longestUrl = "https://tarnwick.test/" + std::string (2048 - 22, 'a');

// The verdict comes from comparing latest with the running 0.1.4, not from the outdated member:
// membersInAnyOrder says outdated false, yet 1.0.0 counts as newer. The member must still be
// present and be a boolean. In newerByNumberNotText, 0.1.10 wins because 10 > 4, although it sorts
// lower as text. Notes of a wrong type refuse the reply, but null notes count as none, and a url
// that is a number or null is merely ignored. The zero byte is appended as a counted string, since
// a literal would lose it. urlJavascript needs the raw string delimiter j because its text
// contains a parenthesis followed by a quote.
INSTANTIATE_TEST_SUITE_P (
    Cases, Reply,
    testing::Values (
        ReplyCase { "newer", reply ("0.2.0"), true, true, {}, {} },
        ReplyCase { "newerByNumberNotText", reply ("0.1.10"), true, true, {}, {} },
        ReplyCase { "same", reply ("0.1.4"), true, false, {}, {} },
        ReplyCase { "sameNotOutdated", R"({"schema":1,"latest":"0.1.4","outdated":false})", true, false, {}, {} },
        ReplyCase { "older", reply ("0.1.3"), true, false, {}, {} },
        ReplyCase { "membersInAnyOrder", R"({"outdated":false,"latest":"1.0.0","schema":1})", true, true, {}, {} },
        ReplyCase { "extraMembersIgnored", reply ("0.2.0", R"(,"size":12,"beta":null)"), true, true, {}, {} },
        ReplyCase { "latestWithV", reply ("v0.2.0"), false, false, {}, {} },
        ReplyCase { "latestLeadingZero", reply ("0.02.0"), false, false, {}, {} },
        ReplyCase { "latestTwoParts", reply ("1.2"), false, false, {}, {} },
        ReplyCase { "latestFourParts", reply ("1.2.3.4"), false, false, {}, {} },
        ReplyCase { "latestZero", reply ("0.0.0"), false, false, {}, {} },
        ReplyCase { "latestSevenDigits", reply ("1234567.0.0"), false, false, {}, {} },
        ReplyCase { "latestSuffix", reply ("0.2.0-beta"), false, false, {}, {} },
        ReplyCase { "latestNumber", R"({"schema":1,"latest":2,"outdated":true})", false, false, {}, {} },
        ReplyCase { "latestMissing", R"({"schema":1,"outdated":true})", false, false, {}, {} },
        ReplyCase { "outdatedMissing", R"({"schema":1,"latest":"0.2.0"})", false, false, {}, {} },
        ReplyCase { "outdatedAsText", R"({"schema":1,"latest":"0.2.0","outdated":"true"})", false, false, {}, {} },
        ReplyCase { "schemaTwo", R"({"schema":2,"latest":"0.2.0","outdated":true})", false, false, {}, {} },
        ReplyCase { "schemaFraction", R"({"schema":1.0,"latest":"0.2.0","outdated":true})", false, false, {}, {} },
        ReplyCase { "schemaText", R"({"schema":"1","latest":"0.2.0","outdated":true})", false, false, {}, {} },
        ReplyCase { "schemaMissing", R"({"latest":"0.2.0","outdated":true})", false, false, {}, {} },
        ReplyCase { "notesNumber", reply ("0.2.0", R"(,"notes":5)"), false, false, {}, {} },
        ReplyCase { "notesBoolean", reply ("0.2.0", R"(,"notes":false)"), false, false, {}, {} },
        ReplyCase { "notesNull", reply ("0.2.0", R"(,"notes":null)"), true, true, {}, {} },
        ReplyCase { "notesSanitised",
                    reply ("0.2.0", R"(,"notes":"\n  Faster\u200B start\t\n")"),
                    true,
                    true,
                    {},
                    "Faster start" },
        ReplyCase { "zeroByte", reply ("0.2.0") + std::string (1, '\0'), false, false, {}, {} },
        ReplyCase { "trailingGarbage", reply ("0.2.0") + "x", false, false, {}, {} },
        ReplyCase { "nested", reply ("0.2.0", R"(,"extra":{})"), false, false, {}, {} },
        ReplyCase { "notJson", "<html>Service unavailable</html>", false, false, {}, {} },
        ReplyCase { "urlOnHost",
                    reply ("0.2.0", R"(,"url":"https://tarnwick.test/get?v=0.2.0#win")"),
                    true,
                    true,
                    "https://tarnwick.test/get?v=0.2.0#win",
                    {} },
        ReplyCase { "urlHostInOtherCase",
                    reply ("0.2.0", R"(,"url":"https://Tarnwick.TEST/dl")"),
                    true,
                    true,
                    "https://Tarnwick.TEST/dl",
                    {} },
        ReplyCase { "urlBareHost",
                    reply ("0.2.0", R"(,"url":"https://tarnwick.test")"),
                    true,
                    true,
                    "https://tarnwick.test",
                    {} },
        ReplyCase { "urlQueryAfterHost",
                    reply ("0.2.0", R"(,"url":"https://tarnwick.test?x=1")"),
                    true,
                    true,
                    "https://tarnwick.test?x=1",
                    {} },
        ReplyCase { "urlLongest",
                    reply ("0.2.0", R"(,"url":")" + longestUrl + "\""),
                    true,
                    true,
                    juce::String (longestUrl),
                    {} },
        ReplyCase { "urlTooLong", reply ("0.2.0", R"(,"url":")" + longUrl + "\""), true, true, {}, {} },
        ReplyCase { "urlOtherHost", reply ("0.2.0", R"(,"url":"https://elsewhere.test/dl")"), true, true, {}, {} },
        ReplyCase {
            "urlHostPrefix", reply ("0.2.0", R"(,"url":"https://tarnwick.test.evil.test/dl")"), true, true, {}, {} },
        ReplyCase {
            "urlLongerHostName", reply ("0.2.0", R"(,"url":"https://tarnwick.testing/dl")"), true, true, {}, {} },
        ReplyCase { "urlWithPort", reply ("0.2.0", R"(,"url":"https://tarnwick.test:8443/dl")"), true, true, {}, {} },
        ReplyCase { "urlWithUser", reply ("0.2.0", R"(,"url":"https://me@tarnwick.test/dl")"), true, true, {}, {} },
        ReplyCase { "urlWithSpace", reply ("0.2.0", R"(,"url":"https://tarnwick.test/a b")"), true, true, {}, {} },
        ReplyCase { "urlWithQuote", reply ("0.2.0", R"(,"url":"https://tarnwick.test/a\"b")"), true, true, {}, {} },
        ReplyCase { "urlNonAscii", reply ("0.2.0", R"(,"url":"https://tarnwick.test/\u00e9")"), true, true, {}, {} },
        ReplyCase { "urlPlainHttp", reply ("0.2.0", R"(,"url":"http://tarnwick.test/dl")"), true, true, {}, {} },
        ReplyCase { "urlJavascript", reply ("0.2.0", R"j(,"url":"javascript:alert(1)")j"), true, true, {}, {} },
        ReplyCase { "urlNumberIgnored", reply ("0.2.0", R"(,"url":7)"), true, true, {}, {} },
        ReplyCase { "urlNullIgnored", reply ("0.2.0", R"(,"url":null)"), true, true, {}, {} }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
class Checker : public CheckerTest
{};

// Pins the exact request. The query carries the product id and the version without a "v", and the
// space in the client name is dropped to form the User-Agent, so "Tarnwick Reverb" becomes
// "TarnwickReverb-UpdateChecker".
TEST_F (Checker, AsksForTheProductAndRunningVersionWithItsHeaders)
{
    auto calls = std::make_shared<Calls>();
    auto config = scriptedConfig (replying (reply ("0.2.0")), calls);
    config.clientName = "Tarnwick Reverb";
    config.timeoutMs = 2500;
    UpdateChecker checker (config);

    const auto r = runCheck (checker);
    ASSERT_TRUE (r.has_value());
    EXPECT_TRUE (r->ok);
    EXPECT_EQ (r->version, "0.2.0");

    // The recorded strings are shared with the scripted transport, so they are read under the
    // mutex that belongs to them.
    const std::lock_guard<std::mutex> l (calls->mutex);
    EXPECT_EQ (calls->url, "https://tarnwick.test/api/latest?product=reverb&v=0.1.4");
    EXPECT_EQ (calls->headers, "User-Agent: TarnwickReverb-UpdateChecker\r\nAccept: application/json");
    EXPECT_EQ (calls->timeoutMs, 2500);
}

TEST_F (Checker, ClampsItsTimeout)
{
    // Timeouts are held within 1000 to 30000 ms, and the bound for stopping is the clamped value
    // plus 3000. A given 10 is used as 1000 with a bound of 4000, 100000 as 30000 with 33000, and
    // 7000 stays as it is with 10000.
    for (const auto& [given, used] : { std::pair { 10, 1000 }, std::pair { 100000, 30000 }, std::pair { 7000, 7000 } })
    {
        auto calls = std::make_shared<Calls>();
        auto config = scriptedConfig (replying (reply ("0.2.0")), calls);
        config.timeoutMs = given;
        UpdateChecker checker (config);
        ASSERT_TRUE (runCheck (checker).has_value());
        EXPECT_EQ (calls->timeoutMs, used);
        EXPECT_EQ (checker.stopBoundMs(), used + 3000);
    }
}

// Separates "no answer at all" from "an answer that can't be used". Only the failed connection
// leaves reached false; an error status, an empty or cut-off body and one at the size limit all
// count as reached. The settings tests below rely on that difference, because it decides whether
// the time of the check is stored.
TEST_F (Checker, TransportFailuresTellWhetherTheServiceWasReached)
{
    const struct
    {
        const char* name;
        Script script;
        bool reached;
    } cases[] = {
        { "noConnection",
          [] {
              Script s;
              s.connects = false;
              return s;
          }(),
          false },
        { "notFound",
          [] {
              Script s;
              s.status = 404;
              // The body would be accepted with a good status, so this case fails on the 404
              // alone.
              s.body = reply ("0.2.0");
              return s;
          }(),
          true },
        { "serverError",
          [] {
              Script s;
              s.status = 500;
              return s;
          }(),
          true },
        { "emptyBody", replying (""), true },
        { "truncatedBody",
          [] {
              Script s = replying (reply ("0.2.0"));
              // The text itself is a complete, valid reply. The check must fail because the
              // transfer did not finish, not because of what was received.
              s.finishes = false;
              return s;
          }(),
          true },
        { "exactlyOneMebibyte", replying (std::string (UpdateChecker::bodyLimit, ' ')), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto calls = std::make_shared<Calls>();
        UpdateChecker checker (scriptedConfig (c.script, calls));
        const auto r = runCheck (checker);
        ASSERT_TRUE (r.has_value());
        EXPECT_FALSE (r->ok);
        EXPECT_EQ (r->reached, c.reached);
        EXPECT_TRUE (r->version.isEmpty());
    }
}

TEST_F (Checker, ABodyJustBelowTheCapIsRead)
{
    std::string body = reply ("0.2.0");
    // Pads the reply with spaces to exactly bodyLimit - 1 bytes. Whitespace after the object is
    // legal JSON, so the padding changes only the size, unlike the "x" in trailingGarbage, which
    // refuses the reply.
    body += std::string (static_cast<std::size_t> (UpdateChecker::bodyLimit - 1) - body.size(), ' ');
    auto calls = std::make_shared<Calls>();
    UpdateChecker checker (scriptedConfig (replying (body), calls));
    const auto r = runCheck (checker);
    ASSERT_TRUE (r.has_value());
    EXPECT_TRUE (r->ok);
}

// A bad product id or site still delivers a Result, so callers get their callback, but no request
// is made and nothing is stored. The site must be https with a bare lower-case host: no trailing
// slash, port or user, no leading dot or hyphen and no final dot. This is stricter than the rule
// for links in replies, where the host may differ in case.
TEST_F (Checker, InvalidProductIdOrSiteNeverConnects)
{
    const struct
    {
        const char* productId;
        const char* siteUrl;
    } cases[] = {
        { "-reverb", "https://tarnwick.test" },
        { "Reverb", "https://tarnwick.test" },
        { "", "https://tarnwick.test" },
        { "re verb", "https://tarnwick.test" },
        { "reverb", "https://tarnwick.test/" },
        { "reverb", "http://tarnwick.test" },
        { "reverb", "https://" },
        { "reverb", "https://Tarnwick.test" },
        { "reverb", "https://tarnwick.test:443" },
        { "reverb", "https://me@tarnwick.test" },
        { "reverb", "https://.tarnwick.test" },
        { "reverb", "https://-tarnwick.test" },
        { "reverb", "https://tarnwick.test." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.productId) + " " + c.siteUrl);
        // A new settings file for each case, so that a time stored by one case can't be mistaken
        // for that of another.
        TempSettings settings;
        auto calls = std::make_shared<Calls>();
        auto config = scriptedConfig (replying (reply ("0.2.0")), calls, &settings);
        config.productId = c.productId;
        config.siteUrl = c.siteUrl;
        UpdateChecker checker (config);

        const auto r = runCheck (checker);
        ASSERT_TRUE (r.has_value());
        EXPECT_FALSE (r->ok);
        EXPECT_FALSE (r->reached);
        // Proves the refusal came before any connection. The scripted reply is a good one, so a
        // request that did go out would have turned ok true.
        EXPECT_EQ (calls->made.load(), 0);
        EXPECT_FALSE (settings.get().containsKey ("updateLastCheckEpoch"));
    }

    // The longest product id still asks.
    auto calls = std::make_shared<Calls>();
    auto config = scriptedConfig (replying (reply ("0.2.0")), calls);
    // 64 characters is the upper limit for a product id; the 65 used next must already be refused
    // without reaching the service.
    config.productId = juce::String::repeatedString ("a", 64);
    UpdateChecker checker (config);
    EXPECT_TRUE (runCheck (checker)->ok);
    config.productId = juce::String::repeatedString ("a", 65);
    UpdateChecker tooLong (config);
    EXPECT_FALSE (runCheck (tooLong)->reached);
}

TEST_F (Checker, ServiceHostRule)
{
    // serviceHost returns the bare host, or an empty string when the site is not acceptable, so an
    // empty result doubles as the validity test. The host may have up to 253 characters: 253 come
    // back whole, 254 give an empty string.
    EXPECT_EQ (UpdateChecker::serviceHost ("https://tarnwick.com"), "tarnwick.com");
    EXPECT_EQ (UpdateChecker::serviceHost ("https://a"), "a");
    EXPECT_EQ (UpdateChecker::serviceHost ("https://" + juce::String::repeatedString ("a", 253)).length(), 253);
    EXPECT_EQ (UpdateChecker::serviceHost ("https://" + juce::String::repeatedString ("a", 254)), "");
    EXPECT_EQ (UpdateChecker::serviceHost ("https://tarnwick.com/"), "");
    EXPECT_EQ (UpdateChecker::serviceHost ("tarnwick.com"), "");
}

// Callers may rely on two things: check returns before the callback runs, and the callback runs on
// the message thread. That is why the plain int and bool captured here need no locking.
TEST_F (Checker, DeliversOnTheMessageThreadAndNeverInsideCheck)
{
    auto calls = std::make_shared<Calls>();
    UpdateChecker checker (scriptedConfig (replying (reply ("0.2.0")), calls));

    int called = 0;
    bool onMessageThread = false;
    checker.check ([&] (UpdateChecker::Result) {
        ++called;
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    });
    // The message loop has not been pumped since check was called, so a count above 0 would mean
    // the callback ran inside check or on another thread.
    EXPECT_EQ (called, 0);
    ASSERT_TRUE (pumpUntil ([&] { return called > 0; }, 20000));
    // Keeps the loop running a little longer, so that a mistaken second delivery would show up in
    // the count.
    pumpFor (50);
    EXPECT_EQ (called, 1);
    EXPECT_TRUE (onMessageThread);
}

// While a request is running, another check starts no second request. It takes over the pending
// result, and the earlier callback is dropped without being called.
TEST_F (Checker, ASecondCheckWhileRunningReplacesTheCallback)
{
    auto calls = std::make_shared<Calls>();
    UpdateChecker checker (scriptedConfig (replying (reply ("0.2.0")), calls));

    int first = 0, second = 0;
    checker.check ([&] (UpdateChecker::Result) { ++first; });
    // Adds 1 for a good result and 100 for a failed one, so the expected total of 1 proves a
    // single delivery that also succeeded.
    checker.check ([&] (UpdateChecker::Result r) { second += r.ok ? 1 : 100; });
    ASSERT_TRUE (pumpUntil ([&] { return second > 0; }, 20000));
    pumpFor (100);
    EXPECT_EQ (first, 0);
    EXPECT_EQ (second, 1);
    EXPECT_EQ (calls->made.load(), 1);
}

TEST_F (Checker, ChecksAgainAfterADeliveredResult)
{
    auto calls = std::make_shared<Calls>();
    UpdateChecker checker (scriptedConfig (replying (reply ("0.2.0")), calls));

    for (int i = 0; i < 3; ++i)
    {
        const auto r = runCheck (checker);
        ASSERT_TRUE (r.has_value()) << i;
        EXPECT_TRUE (r->ok);
    }
    // Three requests for three checks: a delivered result ends the check, and the next call asks
    // the service again instead of repeating the last answer.
    EXPECT_EQ (calls->made.load(), 3);

    // A check started from inside the callback runs too.
    std::optional<UpdateChecker::Result> chained;
    // The checker must be ready for a new check by the time it calls back. If it still counted as
    // running, the inner callback might never receive a result.
    checker.check ([&] (UpdateChecker::Result) { checker.check ([&] (UpdateChecker::Result r) { chained = r; }); });
    ASSERT_TRUE (pumpUntil ([&] { return chained.has_value(); }, 20000));
    EXPECT_TRUE (chained->ok);
}

// The destructor must end a request in flight and make sure no callback comes afterwards, since
// callbacks usually refer to objects that go away together with the checker. The counter and the
// call record live outside the inner scopes so they can be read once the checker is gone.
TEST_F (Checker, DestructionCancelsTheRequestAndDropsTheResult)
{
    auto calls = std::make_shared<Calls>();
    Script hanging;
    hanging.blockUntilCancelled = true;
    int called = 0;
    {
        UpdateChecker checker (scriptedConfig (hanging, calls));
        checker.check ([&] (UpdateChecker::Result) { ++called; });
        // Waits until the request has really begun. Otherwise the checker could be destroyed
        // before there is anything to cancel.
        ASSERT_TRUE (pumpUntil ([&] { return calls->made.load() > 0; }, 5000));
    }
    EXPECT_TRUE (calls->cancelled.load());
    // Gives a delivery that was already posted the chance to run, so that the zero below means it
    // was dropped and not just late.
    pumpFor (50);
    EXPECT_EQ (called, 0);

    // A Result waiting for delivery is dropped as well.
    {
        UpdateChecker checker (scriptedConfig (replying (reply ("0.2.0")), calls));
        checker.check ([&] (UpdateChecker::Result) { ++called; });
        // Sleeping blocks this thread without dispatching messages, so a finished result can't be
        // delivered before the checker is destroyed.
        juce::Thread::sleep (200); // the query finishes without the message loop
    }
    pumpFor (50);
    EXPECT_EQ (called, 0);
}

// The version text is taken over as given, with its "v", and the page address is built from the
// site. The settings and the request factory stay empty for the caller to fill in.
TEST_F (Checker, MakeConfigUsesTheProductRecord)
{
    const auto c = UpdateChecker::makeConfig (testProduct, "v0.1.4");
    EXPECT_EQ (c.clientName, "reverb");
    EXPECT_EQ (c.currentVersion, "v0.1.4");
    EXPECT_EQ (c.productId, "reverb");
    EXPECT_EQ (c.siteUrl, juce::String (testProduct.makerSite.data()));
    EXPECT_EQ (c.productPage, c.siteUrl + "/quorvane/reverb");
    EXPECT_FALSE (UpdateChecker::serviceHost (c.siteUrl).isEmpty());
    EXPECT_EQ (c.lastSeenKey, "updateLastSeenLatest");
    EXPECT_EQ (c.lastCheckKey, "updateLastCheckEpoch");
    EXPECT_EQ (c.autoCheckKey, "updateAutoCheck");
    // 24 * 60 * 60 * 1000 ms, so one day between automatic checks.
    EXPECT_EQ (c.intervalMs, 86'400'000);
    EXPECT_EQ (c.timeoutMs, 5000);
    EXPECT_FALSE (c.settings);
    EXPECT_FALSE (c.requestFactory);

    UpdateChecker checker (c);
    EXPECT_EQ (checker.pageUrl(), c.productPage);
    auto noPage = c;
    // Without a product page the checker falls back to the maker's site, so pageUrl still has
    // something to open.
    noPage.productPage = {};
    UpdateChecker fallback (noPage);
    EXPECT_EQ (fallback.pageUrl(), c.siteUrl);
}

//==============================================================================
class CheckerSettings : public CheckerTest
{
protected:
    // One settings file and one call record serve the whole test, so what one checker stores is
    // there for the next one built on the same fixture.
    TempSettings settings;
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();

    // The checker lives only for this call. What a test looks at afterwards has therefore
    // outlasted it in the settings and was not kept in its memory.
    std::optional<UpdateChecker::Result> checkWith (const Script& script)
    {
        UpdateChecker checker (scriptedConfig (script, calls, &settings));
        return runCheck (checker);
    }
};

// Opens the file through a second PropertiesFile, so it sees only what was really saved and not
// values still waiting in memory. The marker "<absent>" tells a missing key from an empty value.
// With -1 this reader never saves on a timer.
juce::String storedOnDisk (const TempSettings& s, const juce::String& key)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    juce::PropertiesFile other (s.file, options);
    return other.getValue (key, "<absent>");
}

TEST_F (CheckerSettings, ANewerReleaseIsRememberedAndSaved)
{
    const auto before = juce::Time::currentTimeMillis();
    const auto r = checkWith (replying (reply ("0.2.0")));
    ASSERT_TRUE (r.has_value() && r->ok && r->newer);

    EXPECT_EQ (storedOnDisk (settings, "updateLastSeenLatest"), "0.2.0");
    const auto epoch = storedOnDisk (settings, "updateLastCheckEpoch");
    EXPECT_TRUE (epoch.containsOnly ("0123456789")) << epoch;
    // The stored time is in milliseconds, like currentTimeMillis, and must lie between the moments
    // just before and just after the check. Seconds would fall far below the lower bound.
    EXPECT_GE (epoch.getLargeIntValue(), before);
    EXPECT_LE (epoch.getLargeIntValue(), juce::Time::currentTimeMillis());

    // No check is started on this checker, so the empty script is never played and the answer can
    // only come from the settings.
    UpdateChecker later (scriptedConfig ({}, calls, &settings));
    EXPECT_TRUE (later.isNewerKnown());
}

TEST_F (CheckerSettings, AnUpToDateReplyForgetsTheRelease)
{
    // Puts a remembered release on disk first, so that finding it absent later proves the removal
    // was saved too. The service's answer wins: 0.3.0 is forgotten once the reply names 0.1.4, the
    // running version.
    settings.get().setValue ("updateLastSeenLatest", "0.3.0");
    settings.get().saveIfNeeded();

    const auto r = checkWith (replying (reply ("0.1.4")));
    ASSERT_TRUE (r.has_value() && r->ok && ! r->newer);
    EXPECT_EQ (storedOnDisk (settings, "updateLastSeenLatest"), "<absent>");
    EXPECT_NE (storedOnDisk (settings, "updateLastCheckEpoch"), "<absent>");
}

TEST_F (CheckerSettings, AFailedCheckStoresOnlyWhenTheServiceAnswered)
{
    settings.get().setValue ("updateLastSeenLatest", "0.3.0");
    settings.get().saveIfNeeded();

    Script notFound;
    notFound.status = 404;
    ASSERT_TRUE (checkWith (notFound).has_value());
    // An unusable answer says nothing about releases, so the remembered 0.3.0 stays. The time is
    // still stored, because the service was reached.
    EXPECT_EQ (storedOnDisk (settings, "updateLastSeenLatest"), "0.3.0");
    EXPECT_NE (storedOnDisk (settings, "updateLastCheckEpoch"), "<absent>");

    // The fixture's file already holds values from the first half, so the offline case gets an
    // untouched one. Nothing may be written there, not even the file itself.
    TempSettings fresh;
    Script offline;
    offline.connects = false;
    UpdateChecker checker (scriptedConfig (offline, calls, &fresh));
    ASSERT_TRUE (runCheck (checker).has_value());
    EXPECT_FALSE (fresh.file.existsAsFile());
    EXPECT_EQ (fresh.get().getAllProperties().size(), 0);
}

// A remembered release can go stale, for instance once the user has installed it. The constructor
// compares it with the running 0.1.4: an equal, older or unreadable value is removed, also on
// disk, and 0.2.0 is kept.
TEST_F (CheckerSettings, ConstructionForgetsAReleaseThatIsNoLongerNewer)
{
    const struct
    {
        const char* stored;
        bool kept;
    } cases[] = {
        { "0.1.4", false },
        { "0.1.3", false },
        { "0.2.0", true },
        { "garbage", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        TempSettings s;
        s.get().setValue ("updateLastSeenLatest", c.stored);
        s.get().saveIfNeeded();

        UpdateChecker checker (scriptedConfig ({}, calls, &s));
        EXPECT_EQ (checker.isNewerKnown(), c.kept);
        EXPECT_EQ (storedOnDisk (s, "updateLastSeenLatest"), c.kept ? juce::String (c.stored) : "<absent>");
    }
}

TEST_F (CheckerSettings, ConstructionReadsWhatAnotherProgramSaved)
{
    // Another deliverable saved a newer release after this file was read.
    {
        // Writes through a separate PropertiesFile, as another process would. The fixture's own
        // object isn't told, so the checker must read the file again to learn of 0.5.0.
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile other (settings.file, options);
        other.setValue ("updateLastSeenLatest", "0.5.0");
        other.saveIfNeeded();
    }
    UpdateChecker checker (scriptedConfig ({}, calls, &settings));
    EXPECT_TRUE (checker.isNewerKnown());
}

// The constructor has to refresh from disk and drop the stale 0.1.4, and both could wipe out a
// change that exists only in memory. The pending false must survive in memory and also reach the
// file.
TEST_F (CheckerSettings, ConstructionKeepsOtherHoldersUnsavedChanges)
{
    settings.get().setValue ("colourfulModes", true);
    settings.get().setValue ("updateLastSeenLatest", "0.1.4");
    settings.get().saveIfNeeded();

    // An editor toggles an option; the automatic save has not happened yet.
    settings.get().setValue ("colourfulModes", false);
    // Guards the premise: had the toggle been saved already, the test would pass without proving
    // anything.
    ASSERT_TRUE (settings.get().needsToBeSaved());

    UpdateChecker checker (scriptedConfig ({}, calls, &settings));

    // The default is true, so losing the key altogether fails here just as the old value would.
    EXPECT_FALSE (settings.get().getBoolValue ("colourfulModes", true));
    EXPECT_FALSE (settings.get().containsKey ("updateLastSeenLatest"));
    // JUCE writes a boolean false as the text "0".
    EXPECT_EQ (storedOnDisk (settings, "colourfulModes"), "0");
}

TEST_F (CheckerSettings, WithoutASettingsFileNothingIsKnownOrStored)
{
    auto config = scriptedConfig (replying (reply ("0.2.0")), calls);
    // The provider exists but has no file to offer, so each use of the settings must cope with a
    // null pointer.
    config.settings = [] { return static_cast<juce::PropertiesFile*> (nullptr); };
    UpdateChecker checker (config);
    EXPECT_FALSE (checker.isNewerKnown());
    const auto r = runCheck (checker);
    ASSERT_TRUE (r.has_value());
    EXPECT_TRUE (r->ok);
    // The reply did name a newer release, but isNewerKnown depends on what was stored, and here
    // there was nowhere to store it.
    EXPECT_FALSE (checker.isNewerKnown());
}
} // namespace
