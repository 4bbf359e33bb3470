// A server that misses its SIGTERM must not keep a test program from ending.

#include "StopChild.h"

#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>

namespace
{
pid_t childThatIgnoresTerm()
{
    const pid_t child = fork();
    if (child == 0)
    {
        signal (SIGTERM, SIG_IGN);
        for (;;)
            pause();
    }
    return child;
}
} // namespace

TEST (StopChild, EndsAndReapsAChildThatIgnoresSigterm)
{
    const pid_t child = childThatIgnoresTerm();
    ASSERT_GT (child, 0);
    usleep (50 * 1000); // the child's handler is in place

    const auto start = std::chrono::steady_clock::now();
    test_support::stopChild (child);
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (10));
    EXPECT_EQ (kill (child, 0), -1) << "reaped: the pid is gone";
}

TEST (StopChild, AChildThatEndsOnSigtermIsReapedAtOnce)
{
    const pid_t child = fork();
    if (child == 0)
        for (;;)
            pause();
    ASSERT_GT (child, 0);

    const auto start = std::chrono::steady_clock::now();
    test_support::stopChild (child);
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (900));
    EXPECT_EQ (kill (child, 0), -1);
}
