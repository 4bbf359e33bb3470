/*
 * Checks when the worker thread starts, retries and ends. The probe is given a launcher that
 * start() calls to get its thread, so the tests can count launches, refuse one or watch the worker
 * finish. The launchers are plain functions that report through the globals below, so a test
 * resets the ones it reads before it makes its probe.
 */
#include "analysis/DecayProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <system_error>

using reverb::DecayProbe;

namespace
{
std::atomic<int> launches { 0 };
std::atomic<int> refusals { 0 };
std::atomic<bool> workerFinished { false };

std::thread countingLauncher (DecayProbe& probe)
{
    ++launches;
    return DecayProbe::launchThread (probe);
}

// The first request finds the system out of threads.
std::thread refusingOnceLauncher (DecayProbe& probe)
{
    // The first call throws before launches is raised, so that counter holds successful launches
    // alone.
    if (refusals++ == 0)
        throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));
    ++launches;
    return DecayProbe::launchThread (probe);
}

std::thread observedLauncher (DecayProbe& probe)
{
    return std::thread ([&probe] {
        probe.threadMain();
        workerFinished = true;
    });
}
} // namespace

TEST (DecayProbeLifecycle, StartingTwiceLaunchesOneWorker)
{
    launches = 0;
    {
        DecayProbe probe (countingLauncher);
        probe.start();
        probe.start();
        probe.start();
    }
    EXPECT_EQ (launches.load(), 1);
}

TEST (DecayProbeLifecycle, NoThreadLeavesTheDisplayEmptyAndALaterStartRetries)
{
    launches = 0;
    refusals = 0;
    DecayProbe probe (refusingOnceLauncher);
    probe.start(); // must not throw into the editor's constructor
    EXPECT_EQ (refusals.load(), 1);
    EXPECT_EQ (launches.load(), 0);
    EXPECT_FALSE (probe.isReady());
    EXPECT_FALSE (probe.curveFor ({}, 48000.0).valid);

    probe.start(); // the next editor
    EXPECT_EQ (launches.load(), 1);
    probe.start();
    EXPECT_EQ (launches.load(), 1);
}

TEST (DecayProbeLifecycle, DestructionWaitsForAnUnfinishedRun)
{
    workerFinished = false;
    {
        DecayProbe probe (observedLauncher);
        probe.start();
    }
    // Leaving the scope destroyed the probe. Had its destructor not joined the worker, the flag
    // could still be false here.
    EXPECT_TRUE (workerFinished.load());
}

TEST (DecayProbeLifecycle, NeverStartedProbeDestroysAtOnce)
{
    DecayProbe probe;
    EXPECT_FALSE (probe.isReady());
}
