#pragma once

// What an open editor costs the machine it runs on: the CPU time of the
// host's message thread and of the display server, while audio plays in real
// time, measured around a blocking event loop as hosts run one. Shared by the
// window benchmarks of the three deliverables; no framework.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace editorcpu
{
// CPU seconds of the calling thread.
double threadSeconds();
// CPU seconds of every thread of a process, from the scheduler's counters.
double processSeconds (int pid);

// Calls process with a block of stereo test audio every block / rate seconds,
// on a thread of its own, paced by the clock: noise, louder every half
// second, over a low sine; or silence while `silent` is set.
class PacedAudio
{
public:
    using Process = std::function<void (float* const* channels, int samples)>;
    // `finish` runs on the audio thread after its last block (a host's stop).
    PacedAudio (Process process, double rate, int block, std::function<void()> finish = {});
    ~PacedAudio();
    PacedAudio (const PacedAudio&) = delete;

    std::atomic<bool> silent { false };

private:
    void run();

    Process process;
    std::function<void()> finish;
    double rate;
    int block;
    std::atomic<bool> running { true };
    std::thread worker;
};

// Another client of the display, which hides a window as a window manager
// does when it is minimised, or covers it with a window of its own.
class Onlooker
{
public:
    Onlooker();
    ~Onlooker();
    Onlooker (const Onlooker&) = delete;

    // The child of the root window that holds the window.
    unsigned long topLevelOf (unsigned long window) const;
    void unmap (unsigned long window);
    void map (unsigned long window);
    void cover (unsigned long window);
    void uncover();

private:
    void* display = nullptr;
    unsigned long covering = 0;
};

// The cases every window benchmark runs, in this order.
enum class Case
{
    silence, // nothing ever played: nothing on screen changes
    noise100,
    noise200,
    unmapped, // noise plays, the window is unmapped (minimised)
    covered   // noise plays, another window lies over it
};

struct CaseInfo
{
    Case which;
    const char* name;
    double zoom;
    bool silent;
};
const std::vector<CaseInfo>& allCases();
// The cases named on the command line (all when none is).
std::vector<CaseInfo> chosenCases (int argc, char** argv, int first);

// What a run cost: % of one core of the message thread and of the display
// server, and how often a second the message thread woke from sleep.
struct Figures
{
    double thread = 0.0, display = 0.0, wakeups = 0.0;
};

// Measures the calling (message) thread and the display server over a run.
class Meter
{
public:
    explicit Meter (int serverPid);
    void start();
    Figures stop();

private:
    int server;
    double thread0 = 0.0, server0 = 0.0;
    long switches0 = 0;
    std::chrono::steady_clock::time_point wall0;
};

void printHeader (const char* host, double seconds);
void printRow (const CaseInfo& c, Figures figures);

// The settings file that every deliverable reads, with the zoom to open at.
void storeZoom (const std::string& configFolder, double zoom);

// A temporary home and configuration folder for the program, and an empty
// sound configuration (no audio interface, whatever the machine has), in the
// environment until it is destroyed. Make it before the framework starts.
class ScratchHome
{
public:
    ScratchHome();
    ~ScratchHome();
    ScratchHome (const ScratchHome&) = delete;

    std::string configFolder() const { return folder + "/.config"; }

private:
    std::string folder;
};

// What a host does for the benchmark: opens the editor in a window of its
// own, plays the processor and runs its event loop.
class Host
{
public:
    virtual ~Host() = default;
    // Opens the editor at the zoom the settings hold; the X window that holds it.
    virtual unsigned long open() = 0;
    // One block of audio, on the audio thread.
    virtual void process (float* const* channels, int samples) = 0;
    // After the audio thread's last block, on that thread.
    virtual void stopProcessing() {}
    // Runs the host's blocking event loop for a while.
    virtual void runFor (double seconds) = 0;
    // Whether the editor shows all it shows in use (the decay display's data).
    virtual bool warmedUp() const = 0;
    // Closes the editor; the audio has stopped.
    virtual void close() = 0;
};

// One case: opens, plays at 48 kHz in blocks of 512, waits until the host is
// warmed up and two more seconds, hides or covers the window as the case
// says, measures the host's loop (the calling thread) and the display server
// over `seconds`, then closes. With TARNWICK_BENCH_SHOTS set to a folder the
// screen after a case with sound goes there as <shotPrefix>-<case>.png.
Figures measure (Host& host, const CaseInfo& c, double seconds, int serverPid, const std::string& shotPrefix);
} // namespace editorcpu
