#include "EditorCpu.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <stdlib.h>
#include <sys/resource.h>

namespace editorcpu
{
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

double processSeconds (int pid)
{
    // The first field of schedstat: nanoseconds on a CPU, per thread.
    const std::string tasks = "/proc/" + std::to_string (pid) + "/task";
    double total = 0.0;
    if (DIR* dir = opendir (tasks.c_str()))
    {
        while (const dirent* entry = readdir (dir))
        {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream stat (tasks + "/" + entry->d_name + "/schedstat");
            double ns = 0.0;
            if (stat >> ns)
                total += ns * 1e-9;
        }
        closedir (dir);
    }
    return total;
}

//==============================================================================
PacedAudio::PacedAudio (Process p, double r, int b, std::function<void()> f)
    : process (std::move (p)), finish (std::move (f)), rate (r), block (b)
{
    worker = std::thread ([this] { run(); });
}

PacedAudio::~PacedAudio()
{
    running = false;
    worker.join();
}

void PacedAudio::run()
{
    std::vector<float> left ((std::size_t)block), right ((std::size_t)block);
    float* channels[] = { left.data(), right.data() };
    std::minstd_rand random (7);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    auto next = std::chrono::steady_clock::now();
    long long done = 0;
    const auto halfSecond = (long long)(rate / 2);
    while (running)
    {
        const bool burst = (done / halfSecond) % 2 == 0;
        for (int i = 0; i < block; ++i)
        {
            const float s = silent ? 0.0f
                                   : uniform (random) * (burst ? 0.6f : 0.1f) +
                                         0.2f * std::sin ((float)(done + i) * 0.05f);
            left[(std::size_t)i] = s;
            right[(std::size_t)i] = 0.8f * s;
        }
        process (channels, block);
        done += block;
        next += std::chrono::microseconds ((long long)(1e6 * block / rate));
        std::this_thread::sleep_until (next);
    }
    if (finish)
        finish();
}

//==============================================================================
namespace
{
Display* displayOf (void* d) { return static_cast<Display*> (d); }
} // namespace

Onlooker::Onlooker() : display (XOpenDisplay (nullptr)) {}

Onlooker::~Onlooker()
{
    if (display == nullptr)
        return;
    uncover();
    XCloseDisplay (displayOf (display));
}

unsigned long Onlooker::topLevelOf (unsigned long window) const
{
    auto* d = displayOf (display);
    ::Window at = window;
    for (;;)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree (d, at, &root, &parent, &children, &count) == 0)
            return window;
        if (children != nullptr)
            XFree (children);
        if (parent == root || parent == 0)
            return at;
        at = parent;
    }
}

void Onlooker::unmap (unsigned long window)
{
    XUnmapWindow (displayOf (display), window);
    XSync (displayOf (display), False);
}

void Onlooker::map (unsigned long window)
{
    XMapWindow (displayOf (display), window);
    XSync (displayOf (display), False);
}

void Onlooker::cover (unsigned long window)
{
    auto* d = displayOf (display);
    uncover();
    XWindowAttributes a {};
    XGetWindowAttributes (d, window, &a);
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &x, &y, &child);
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True; // above it with or without a window manager
    attributes.background_pixel = 0x303030;
    covering = XCreateWindow (d, DefaultRootWindow (d), x - 20, y - 40, (unsigned)a.width + 40,
                              (unsigned)a.height + 60, 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised (d, covering);
    XSync (d, False);
}

void Onlooker::uncover()
{
    if (covering == 0)
        return;
    XDestroyWindow (displayOf (display), covering);
    XSync (displayOf (display), False);
    covering = 0;
}

//==============================================================================
const std::vector<CaseInfo>& allCases()
{
    static const std::vector<CaseInfo> cases { { Case::silence, "silence", 1.0, true },
                                               { Case::noise100, "noise100", 1.0, false },
                                               { Case::noise200, "noise200", 2.0, false },
                                               { Case::unmapped, "unmapped", 1.0, false },
                                               { Case::covered, "covered", 1.0, false } };
    return cases;
}

std::vector<CaseInfo> chosenCases (int argc, char** argv, int first)
{
    std::vector<CaseInfo> chosen;
    for (int i = first; i < argc; ++i)
        for (const auto& c : allCases())
            if (std::strcmp (argv[i], c.name) == 0)
                chosen.push_back (c);
    return chosen.empty() ? allCases() : chosen;
}

Meter::Meter (int serverPid) : server (serverPid) {}

namespace
{
// The calling thread's voluntary switches: each one a sleep it woke from.
long threadSwitches()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}
} // namespace

void Meter::start()
{
    switches0 = threadSwitches();
    thread0 = threadSeconds();
    server0 = processSeconds (server);
    wall0 = std::chrono::steady_clock::now();
}

Figures Meter::stop()
{
    const double thread = threadSeconds() - thread0;
    const auto switches = threadSwitches() - switches0;
    const double display = processSeconds (server) - server0;
    const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wall0).count();
    return { 100.0 * thread / wall, 100.0 * display / wall, (double)switches / wall };
}

void printHeader (const char* host, double seconds)
{
    std::printf ("%s: %% of one core over %.1f s, blocking event loop, audio at 48 kHz in blocks of 512\n", host,
                 seconds);
    std::printf ("%-10s %6s %14s %14s %8s %11s\n", "case", "zoom", "message thread", "display server", "sum",
                 "wake-ups/s");
    std::fflush (stdout);
}

void printRow (const CaseInfo& c, Figures f)
{
    std::printf ("%-10s %5.0f%% %13.2f%% %13.2f%% %7.2f%% %11.0f\n", c.name, c.zoom * 100.0, f.thread, f.display,
                 f.thread + f.display, f.wakeups);
    std::fflush (stdout);
}

void storeZoom (const std::string& configFolder, double zoom)
{
    const auto folder = std::filesystem::path (configFolder) / "Tarnwick" / "Reverb";
    std::filesystem::create_directories (folder);
    std::ofstream file (folder / "Reverb.settings", std::ios::trunc);
    file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
         << "  <VALUE name=\"scale\" val=\"" << zoom << "\"/>\n"
         << "  <VALUE name=\"designWidth\" val=\"1280\"/>\n</PROPERTIES>\n";
}

ScratchHome::ScratchHome()
{
    char name[] = "/tmp/tarnwick-bench-home-XXXXXX";
    if (mkdtemp (name) == nullptr)
        throw std::runtime_error ("no temporary folder");
    folder = name;
    std::filesystem::create_directories (configFolder());
    const auto alsa = folder + "/alsa.conf";
    std::ofstream { alsa };
    setenv ("HOME", folder.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", configFolder().c_str(), 1);
    // ALSA reads only this empty configuration.
    setenv ("ALSA_CONFIG_PATH", alsa.c_str(), 1);
}

ScratchHome::~ScratchHome()
{
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
}

Figures measure (Host& host, const CaseInfo& c, double seconds, int serverPid, const std::string& shotPrefix)
{
    const auto window = host.open();
    Figures figures;
    {
        PacedAudio audio ([&] (float* const* channels, int samples) { host.process (channels, samples); }, 48000.0,
                          512, [&] { host.stopProcessing(); });
        audio.silent = c.silent;

        // The decay display's data first: from then on the editor shows all it shows in use.
        for (int i = 0; i < 600 && ! host.warmedUp(); ++i)
            host.runFor (0.05);
        host.runFor (2.0);

        Onlooker onlooker;
        const auto top = onlooker.topLevelOf (window);
        if (c.which == Case::unmapped)
            onlooker.unmap (top);
        if (c.which == Case::covered)
            onlooker.cover (top);
        host.runFor (1.0);

        Meter meter (serverPid);
        meter.start();
        host.runFor (seconds);
        figures = meter.stop();

        // What was measured, to look at: the screen after the run.
        if (const char* folder = std::getenv ("TARNWICK_BENCH_SHOTS"); folder != nullptr && ! c.silent)
            std::system ((std::string ("xwd -root | convert xwd:- png:") + folder + "/" + shotPrefix + "-" + c.name +
                          ".png")
                             .c_str());

        onlooker.uncover();
        if (c.which == Case::unmapped)
            onlooker.map (top);
        host.runFor (0.3);
    }
    host.close();
    host.runFor (0.3);
    return figures;
}
} // namespace editorcpu
