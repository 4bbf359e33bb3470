// Runs under ThreadSanitizer: the decay probe's life cycle against an editor
// that polls it, and transform planning on several threads at once.
#include "analysis/DecayProbe.h"
#include "analysis/FftEngine.h"
#include "analysis/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using quorvane::space::engines::EngineParams;
using reverb::DecayCurve;
using reverb::DecayProbe;

namespace
{
// What the editor's refresh does with the probe: poll the flag, and once
// it is set read the slots through the curve.
int pollUntil (const DecayProbe& probe, const std::atomic<bool>& stop)
{
    int validCurves = 0;
    while (! stop.load())
    {
        if (probe.isReady())
        {
            EngineParams p;
            for (int mode = 0; mode < 4; ++mode)
            {
                p.mode = (float)mode;
                const DecayCurve c = probe.curveFor (p, 48000.0);
                validCurves += c.valid ? 1 : 0;
                EXPECT_EQ ((int)probe.slot (mode).residual.empty(), 0);
            }
        }
        std::this_thread::yield();
    }
    return validCurves;
}
} // namespace

TEST (ProbeThreads, EditorReadsWhileTheWorkerMeasures)
{
    DecayProbe probe;
    std::atomic<bool> stop { false };
    int valid = 0;
    std::thread editor ([&] { valid = pollUntil (probe, stop); });

    // Two editors opening at once still start one worker.
    std::thread a ([&] { probe.start(); });
    std::thread b ([&] { probe.start(); });
    a.join();
    b.join();

    while (! probe.isReady())
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    stop = true;
    editor.join();
    EXPECT_GT (valid, 0);
}

TEST (ProbeThreads, EarlyDestructionJoinsTheWorker)
{
    std::atomic<bool> stop { false };
    auto probe = std::make_unique<DecayProbe>();
    probe->start();
    std::thread editor ([&] { pollUntil (*probe, stop); });
    std::this_thread::sleep_for (std::chrono::milliseconds (10));
    stop = true;
    editor.join();
    probe.reset(); // the measurement is still running here
}

TEST (ProbeThreads, PlanningOnSeveralThreads)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures { 0 };
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&failures, t] {
            for (int round = 0; round < 10; ++round)
            {
                auto analyser = std::make_unique<reverb::SpectrumAnalyser>();
                const int orders[] = { 14 - (t + round) % 3, 10 };
                if (analyser->configure (orders, 2) != 2)
                    ++failures;
                reverb::FftEngine fft;
                if (! fft.prepare (64 << t))
                    ++failures;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ (failures.load(), 0);
}
