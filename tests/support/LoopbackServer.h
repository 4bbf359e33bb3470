#pragma once

// A tiny HTTP server on 127.0.0.1 for the update checker's tests. It serves
// one request per connection from a handler, records every request head it
// receives and stops by itself when destroyed or when its lifetime ends.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick::test
{

class LoopbackServer
{
public:
    struct Reply
    {
        std::string bytes;               // sent as they are, status line included
        bool stallBeforeSending = false; // say nothing at all until the server stops
        bool stallAfterSending = false;  // keep the connection open, silent, until the server stops
    };

    using Handler = std::function<Reply (const std::string& requestHead)>;

    explicit LoopbackServer (Handler handler, std::chrono::milliseconds lifetime = std::chrono::seconds (60));
    ~LoopbackServer();

    int port() const { return boundPort; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string (boundPort); }

    std::vector<std::string> requests() const;
    int requestCount() const;

    // Waits until at least `count` requests arrived; false on time-out.
    bool waitForRequests (int count, std::chrono::milliseconds timeout) const;

    // A loopback port on which nothing listens.
    static int closedPort();

    // Helpers for replies.
    static Reply withLength (int status, const std::string& body);
    static Reply chunked (const std::vector<std::string>& chunks);
    static Reply redirect (const std::string& location);

private:
    void serve();
    void handle (int connection);
    bool stopping() const;

    Handler handler;
    std::chrono::steady_clock::time_point deadline;
    int listener = -1;
    int boundPort = 0;
    std::atomic<bool> stop { false };
    mutable std::mutex mutex;
    std::vector<std::string> heads;
    std::thread thread;
};

} // namespace tarnwick::test
