// What the CLAP module's open editor costs in a CLAP host: the host's main
// thread and the display server, in % of one core, while audio plays in real
// time.
//
//   clap_window_bench [seconds per case] [case ...]
//
// The cases of window_bench. The built "Tarnwick Reverb.clap" is loaded
// through the CLAP ABI by a host of our own that embeds the plug-in's window
// in an X11 window of its own on a display of the program's own (no window
// manager), gives the plug-in its timer and file-descriptor services and
// sleeps in poll until a descriptor is readable, a timer is due or a
// main-thread callback is asked for; a thread paced by the clock calls the
// plug-in's process at 48 kHz in blocks of 512.

#include "ClapHost.h"
#include "BenchMain.h"
#include "EditorCpu.h"
#include "support/BareDisplay.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace
{
constexpr const char* pluginId = "com.tarnwick.reverb";

// The plug-in keeps its decay display's data to itself: the host waits
// about three times as long as the standalone program's takes to arrive.
constexpr auto warmUp = std::chrono::seconds (2);

class ClapSide final : public editorcpu::Host
{
public:
    explicit ClapSide (clapbench::ClapHost& h) : host (h) {}

    unsigned long open() override
    {
        host.createPlugin (pluginId, 48000.0, 512);
        opened = std::chrono::steady_clock::now();
        return host.openGui();
    }

    void process (float* const* channels, int samples) override { host.process (channels, (uint32_t)samples); }
    void stopProcessing() override { host.stopProcessing(); }
    void runFor (double seconds) override { host.runFor (seconds); }
    bool warmedUp() const override { return std::chrono::steady_clock::now() - opened >= warmUp; }

    void close() override
    {
        host.closeGui();
        host.destroyPlugin();
    }

private:
    clapbench::ClapHost& host;
    std::chrono::steady_clock::time_point opened;
};
} // namespace

int main (int argc, char** argv)
{
    return editorcpu::runWindowBench (argc, argv, "CLAP module in a CLAP host", "clap-window-bench", [] {
        auto host = std::make_shared<clapbench::ClapHost> (TARNWICK_CLAP_MODULE);
        return editorcpu::HostFactory ([host] { return std::make_unique<ClapSide> (*host); });
    });
}
