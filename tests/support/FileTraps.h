#pragma once

// Files that trap a careless reader: a FIFO, whose open and read wait for a
// writer, and files that the test process cannot read even when it runs as
// root.

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test_support
{
inline bool makeFifo (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0666) == 0;
}

inline bool isFifo (const juce::File& file)
{
    struct stat info
    {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
}

// Runs `fn` on the calling thread and tells whether it returned by itself
// within `seconds`. Past that, a watchdog keeps opening and closing the FIFO
// for writing, which ends every wait of a reader, so that a failing test
// fails instead of hanging.
template <typename Fn>
bool returnsWithoutWaitingOn (const juce::File& fifo, Fn&& fn, int seconds = 10)
{
    std::atomic<bool> finished { false }, released { false };
    std::thread watchdog ([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
        while (! finished && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        while (! finished)
        {
            released = true;
            const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close (fd);
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    });
    fn();
    finished = true;
    watchdog.join();
    return ! released;
}

// Within its scope, file permissions bind this process: as root its
// effective user becomes "nobody"; other users are bound anyway.
class Unprivileged
{
public:
    Unprivileged() : wasRoot (::geteuid() == 0)
    {
        if (wasRoot)
            switched = ::seteuid (nobody) == 0;
    }
    ~Unprivileged()
    {
        if (switched) [[maybe_unused]]
            const int back = ::seteuid (0);
    }

    // False when a root process could not give up its rights.
    bool inForce() const { return ! wasRoot || switched; }

    Unprivileged (const Unprivileged&) = delete;
    Unprivileged& operator= (const Unprivileged&) = delete;

private:
    static constexpr uid_t nobody = 65534;
    bool wasRoot;
    bool switched = false;
};
} // namespace test_support
