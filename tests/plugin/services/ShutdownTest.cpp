/*
 * Destroys a processor while its update check hangs in a request and its decay probe still
 * measures. The tests check that the request ends by cancellation, before the probe is ready, and
 * that no worker thread or late result survives. WatchedProcessor gives the checker a factory that
 * wraps a transport's request in a WatchedRequest, which records into Events from the checker's
 * thread. The test polls those atomics to learn when the request hangs, then resets the processor
 * and reads the rest. Events therefore has to outlive the processor.
 */
#include "ServicesFixture.h"
#include "support/MessagePump.h"

#if ! SERVICES_SCRIPTED_TRANSPORT_ONLY
#include "support/LoopbackServer.h"
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>

namespace services
{
namespace
{
using quorvane::appkit::UpdateChecker;
using Clock = std::chrono::steady_clock;

// What the checker's request saw while the processor went away.
struct Events
{
    // Null until the test has started the probe. It points into the processor, so it may be read
    // only while the probe member still exists; the request's destructor relies on the checker
    // being stopped first.
    std::atomic<const reverb::DecayProbe*> probe { nullptr };
    std::atomic<bool> connecting { false };
    // Stored last in the request's destructor, so a reader that sees true also sees the final
    // releasedAt and probeReadyAtRelease.
    std::atomic<bool> released { false };
    std::atomic<bool> probeReadyAtRelease { false };
    std::atomic<Clock::rep> releasedAt { 0 };
};

// A transport that says nothing until it is cancelled (or 60 s pass).
class SilentRequest : public UpdateChecker::Request
{
public:
    bool connect() override
    {
        std::unique_lock<std::mutex> hold (mutex);
        // The predicate is tested before the first sleep, so a cancel that came before connect
        // ends it at once. The wait gives up the mutex, which lets cancel take it from another
        // thread.
        wake.wait_for (hold, std::chrono::seconds (60), [this] { return cancelled; });
        return false;
    }
    int statusCode() override { return 0; }
    int read (void*, int) override { return 0; }
    bool finished() override { return false; }
    void cancel() override
    {
        const std::lock_guard<std::mutex> hold (mutex);
        cancelled = true;
        wake.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool cancelled = false;
};

// Passes everything on and notes when the checker's thread lets go of it.
class WatchedRequest : public UpdateChecker::Request
{
public:
    WatchedRequest (std::unique_ptr<UpdateChecker::Request> inner, Events& e) : request (std::move (inner)), events (e)
    {}

    ~WatchedRequest() override
    {
        // The wrapped request goes first, so the time noted below includes its teardown.
        request.reset();
        if (const auto* probe = events.probe.load())
            events.probeReadyAtRelease = probe->isReady();
        events.releasedAt = Clock::now().time_since_epoch().count();
        events.released = true;
    }

    bool connect() override
    {
        // Set before the forwarded call, because that call blocks and the test waits for this flag
        // meanwhile.
        events.connecting = true;
        return request->connect();
    }
    int statusCode() override { return request->statusCode(); }
    int read (void* buffer, int count) override { return request->read (buffer, count); }
    bool finished() override { return request->finished(); }
    void cancel() override { request->cancel(); }

private:
    std::unique_ptr<UpdateChecker::Request> request;
    Events& events;
};

using Transport = std::function<std::unique_ptr<UpdateChecker::Request> (const juce::String& url,
                                                                         const juce::String& headers, int timeoutMs)>;

// The product's processor whose checker talks to a test transport.
class WatchedProcessor : public reverb::ReverbProcessor
{
public:
    WatchedProcessor (Transport transport, Events& events)
        : reverb::ReverbProcessor ([transport, &events] (UpdateChecker::Config& config) {
              // A long time-out: only cancelling can end the request early.
              config.timeoutMs = 20000;
              // The transport is copied into both lambdas, so whatever it owns lives as long as
              // the factory does. events is held by reference.
              config.requestFactory = [transport, &events] (const juce::String& url, const juce::String& headers,
                                                            int timeoutMs) -> std::unique_ptr<UpdateChecker::Request> {
                  return std::make_unique<WatchedRequest> (transport (url, headers, timeoutMs), events);
              };
          })
    {}
};

std::set<int> threadIds()
{
    std::set<int> ids;
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
        ids.insert (entry.getFile().getFileName().getIntValue());
    return ids;
}

// What is in a but not in b: { 1, 2, 5 } without { 1, 2 } gives { 5 }. set_difference needs both
// ranges sorted, which std::set guarantees.
std::set<int> without (const std::set<int>& a, const std::set<int>& b)
{
    std::set<int> rest;
    std::set_difference (a.begin(), a.end(), b.begin(), b.end(), std::inserter (rest, rest.begin()));
    return rest;
}

// True once none of the threads is left (they end a little after they were waited for).
bool threadsEnd (const std::set<int>& threads, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    const auto anyAlive = [&threads] {
        const auto now = threadIds();
        return std::any_of (threads.begin(), threads.end(), [&now] (int id) { return now.count (id) > 0; });
    };
    // The threads are looked up before the deadline is, so an empty set or threads already gone
    // succeed even with a time-out of 0.
    while (anyAlive())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

// Runtimes that start helper threads of their own with the first thread of
// the program (ThreadSanitizer does) have done so after this.
void startRuntimeHelpers()
{
    // Has to run before the thread ids at rest are taken; otherwise such helpers would count as
    // workers of the processor.
    std::thread ([] {}).join();
}

struct TransportCase
{
    const char* name;
    std::function<Transport()> make;
};

std::vector<TransportCase> transports()
{
    std::vector<TransportCase> cases;
    cases.push_back ({ "scripted silence", [] {
                          return Transport ([] (const juce::String&, const juce::String&, int) {
                              return std::make_unique<SilentRequest>();
                          });
                      } });
#if ! SERVICES_SCRIPTED_TRANSPORT_ONLY
    cases.push_back (
        { "silent server on 127.0.0.1", [] {
             auto server = std::make_shared<tarnwick::test::LoopbackServer> (
                 [] (const std::string&) {
                     return tarnwick::test::LoopbackServer::Reply { "", true, false };
                 },
                 std::chrono::seconds (30));
             // The lambda shares ownership of the server, which stays up until the last copy of
             // the Transport is gone; the test holds one beyond the processor.
             return Transport ([server] (const juce::String& url, const juce::String& headers, int timeoutMs) {
                 const auto local = url.replace ("https://tarnwick.com", juce::String (server->origin()));
                 return std::make_unique<UpdateChecker::WebRequest> (juce::URL (local), headers, timeoutMs);
             });
         } });
#endif
    return cases;
}

TEST (ProcessorShutdown, StopsTheCheckerFirstAndThenWaitsForTheProbe)
{
    for (const auto& transport : transports())
    {
        SCOPED_TRACE (transport.name);
        Events events;
        const auto requests = transport.make(); // keeps a test server alive past the processor
        auto processor = std::make_unique<WatchedProcessor> (requests, events);
        const int bound = processor->updateChecker.stopBoundMs();
        startRuntimeHelpers();
        const auto threadsAtRest = threadIds();

        // What an opened editor and the about panel's button start.
        int delivered = 0;
        processor->decayProbe.start();
        processor->updateChecker.check ([&delivered] (UpdateChecker::Result) { ++delivered; });
        events.probe = &processor->decayProbe;
        const auto workers = without (threadIds(), threadsAtRest);
        EXPECT_GE (workers.size(), 2u) << "the probe's worker and the checker's thread";

        const auto connectBy = juce::Time::getMillisecondCounter() + 10000;
        while (! events.connecting && juce::Time::getMillisecondCounter() < connectBy)
            juce::Thread::sleep (1);
        ASSERT_TRUE (events.connecting.load());
        juce::Thread::sleep (100); // let the request settle into its wait
        // If the probe were ready by now, its state at release could not tell which of the two
        // ended first.
        ASSERT_FALSE (processor->decayProbe.isReady()) << "the measurement takes longer than this test's set-up";

        const auto start = Clock::now();
        // The destructor under test. The 20 s time-out and the 60 s silent wait lie far above the
        // 5 s checked below, so waiting either of them out would fail.
        processor.reset();

        ASSERT_TRUE (events.released.load());
        const auto released = Clock::time_point (Clock::duration (events.releasedAt.load()));
        const auto checkerMs = std::chrono::duration<double, std::milli> (released - start).count();
        EXPECT_LT (checkerMs, bound);
        EXPECT_LT (checkerMs, 5000.0) << "cancelled, not waited out";
        EXPECT_FALSE (events.probeReadyAtRelease.load()) << "the checker stops before the probe is waited for";

        // Both workers are gone once the destructor returns: the probe's was joined.
        EXPECT_TRUE (threadsEnd (workers, 500));

        // Runs the message loop after the processor is gone, so a callback left in the queue would
        // show up in delivered.
        testing_support::pumpMessages (50);
        EXPECT_EQ (delivered, 0) << "a Result not delivered is dropped";
    }
}

TEST (ProcessorShutdown, AProbeThatWasNeverStartedAndAnIdleCheckerEndAtOnce)
{
    Events events;
    auto processor = std::make_unique<WatchedProcessor> (
        [] (const juce::String&, const juce::String&, int) { return std::make_unique<SilentRequest>(); }, events);
    startRuntimeHelpers();
    const auto threadsBefore = threadIds();
    processor.reset();
    EXPECT_FALSE (events.connecting.load()) << "nothing starts a check by itself";
    // The snapshot was taken with the processor alive, so a thread started by its destruction and
    // still running would remain here.
    EXPECT_TRUE (without (threadIds(), threadsBefore).empty()) << "no thread was started";
}
} // namespace
} // namespace services
