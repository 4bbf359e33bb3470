/*
 * Answers HTTP requests on a loopback socket from one background thread. The constructor binds and
 * listens before that thread starts, so a client can connect as soon as the object exists. The
 * thread takes one connection at a time, reads the request head, records it under the mutex and
 * sends the bytes that the handler returns. Waits for input are short polls, so that the stop flag
 * and the deadline are noticed between them.
 */
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace tarnwick::test
{
namespace
{
constexpr int pollMs = 20;

int openLoopbackSocket (int& port)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error ("socket failed");

    const int yes = 1;
    ::setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it chose.
    address.sin_port = 0;
    if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
    {
        ::close (fd);
        throw std::runtime_error ("bind failed");
    }

    socklen_t length = sizeof (address);
    ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
    port = ntohs (address.sin_port);
    return fd;
}

void sendAll (int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size())
    {
        // One send may take only part of the bytes, so the loop goes on from the offset reached.
        // MSG_NOSIGNAL turns a write to a client that has hung up into an error return instead of
        // a SIGPIPE, which would end the test process.
        const auto n = ::send (fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t> (n);
    }
}
} // namespace

LoopbackServer::LoopbackServer (Handler h, std::chrono::milliseconds lifetime)
    : handler (std::move (h)), deadline (std::chrono::steady_clock::now() + lifetime)
{
    listener = openLoopbackSocket (boundPort);
    if (::listen (listener, 8) != 0)
    {
        ::close (listener);
        throw std::runtime_error ("listen failed");
    }
    // Started last, since serve() uses the listener at once and a throw above must not leave a
    // running thread behind.
    thread = std::thread ([this] { serve(); });
}

LoopbackServer::~LoopbackServer()
{
    stop = true;
    // The join comes before the close because the thread polls and accepts on the listener until
    // it sees the flag.
    thread.join();
    ::close (listener);
}

bool LoopbackServer::stopping() const { return stop || std::chrono::steady_clock::now() >= deadline; }

void LoopbackServer::serve()
{
    while (! stopping())
    {
        pollfd p { listener, POLLIN, 0 };
        if (::poll (&p, 1, pollMs) <= 0)
            continue;

        const int connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        handle (connection);
        ::close (connection);
    }
}

void LoopbackServer::handle (int connection)
{
    std::string head;
    // A head may arrive in pieces, so reading goes on until the blank line that ends it or until
    // at least 65536 bytes are held. Body bytes that come with the last piece stay in the recorded
    // text.
    while (head.find ("\r\n\r\n") == std::string::npos && head.size() < 65536)
    {
        if (stopping())
            return;
        pollfd p { connection, POLLIN, 0 };
        if (::poll (&p, 1, pollMs) <= 0)
            continue;
        char buffer[4096];
        const auto n = ::recv (connection, buffer, sizeof (buffer), 0);
        if (n <= 0)
            return;
        head.append (buffer, static_cast<std::size_t> (n));
    }

    {
        // The lock covers only the append and is released before the handler runs, so a handler
        // may itself call requests() without a deadlock.
        const std::lock_guard<std::mutex> l (mutex);
        heads.push_back (head);
    }

    const auto reply = handler (head);
    const auto waitForStop = [this] {
        while (! stopping())
            std::this_thread::sleep_for (std::chrono::milliseconds (pollMs));
    };

    // A stalled reply occupies the only serving thread: no further connection is answered until
    // the server stops.
    if (reply.stallBeforeSending)
        return waitForStop();

    sendAll (connection, reply.bytes);
    if (reply.stallAfterSending)
        waitForStop();
}

std::vector<std::string> LoopbackServer::requests() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return heads;
}

int LoopbackServer::requestCount() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return static_cast<int> (heads.size());
}

bool LoopbackServer::waitForRequests (int count, std::chrono::milliseconds timeout) const
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The count is checked before the clock, so requests already recorded satisfy even a zero
    // timeout.
    while (requestCount() < count)
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

int LoopbackServer::closedPort()
{
    int port = 0;
    const int fd = openLoopbackSocket (port);
    ::close (fd); // bound but never listening, and now released
    return port;
}

LoopbackServer::Reply LoopbackServer::withLength (int status, const std::string& body)
{
    const std::string reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Status";
    return { "HTTP/1.1 " + std::to_string (status) + " " + reason +
             "\r\n"
             "Content-Type: application/json\r\n"
             "Content-Length: " +
             std::to_string (body.size()) +
             "\r\n"
             "Connection: close\r\n\r\n" +
             body };
}

LoopbackServer::Reply LoopbackServer::chunked (const std::vector<std::string>& chunks)
{
    std::string bytes = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                        "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    char size[32];
    for (const auto& c : chunks)
    {
        // The size line is in hexadecimal: a chunk of 26 bytes starts with 1a. Chunks must not be
        // empty, since a size of 0 marks the end of the body.
        std::snprintf (size, sizeof (size), "%zx\r\n", c.size());
        bytes += size + c + "\r\n";
    }
    return { bytes + "0\r\n\r\n" };
}

LoopbackServer::Reply LoopbackServer::redirect (const std::string& location)
{
    return { "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n" };
}

} // namespace tarnwick::test
