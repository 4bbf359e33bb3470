// The product's editor embedded in a CLAP host's X11 window, as a host
// drives it: create, scale, size, set_parent, show, hide, resize, destroy.

#include "HostWindow.h"
#include "TestHost.h"
#include "support/BareDisplay.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <filesystem>

using namespace testhost;
using namespace std::chrono_literals;

namespace
{
// A display of this program's own: the pictures show only its windows.
[[maybe_unused]] const bool prepared = test_support::useDisplayOfItsOwn() && (test_support::prepareBareDisplay(), true);

constexpr const char* pluginId = "com.tarnwick.reverb";

Module& module()
{
    static Module m (TARNWICK_CLAP_MODULE);
    return m;
}

const clap_plugin_entry& entry()
{
    static bool initialised = module().entry() != nullptr && module().entry()->init (TARNWICK_CLAP_MODULE);
    if (! initialised)
        throw std::runtime_error ("module not loaded: " + module().error());
    return *module().entry();
}

int threadCount()
{
    int count = 0;
    if (auto* folder = opendir ("/proc/self/task"))
    {
        while (auto* item = readdir (folder))
            count += item->d_name[0] != '.';
        closedir (folder);
    }
    return count;
}

struct Embedded
{
    Embedded() : instance (entry(), host, pluginId)
    {
        if (! instance.initialised || instance.gui == nullptr)
            throw std::runtime_error ("no window extension");
    }

    const clap_plugin_gui& gui() const { return *instance.gui; }
    const clap_plugin* plugin() const { return instance.plugin; }

    std::pair<uint32_t, uint32_t> size() const
    {
        uint32_t w = 0, h = 0;
        EXPECT_TRUE (gui().get_size (plugin(), &w, &h));
        return { w, h };
    }

    // The host's side of opening the window, in the order the format asks for.
    bool open (HostWindow& window, double scale = 1.0)
    {
        if (! gui().create (plugin(), CLAP_WINDOW_API_X11, false))
            return false;
        gui().set_scale (plugin(), scale);
        const auto [w, h] = size();
        window.resize ((int)w, (int)h);
        clap_window parent {};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = window.id();
        return gui().set_parent (plugin(), &parent) && gui().show (plugin());
    }

    // Runs the host's loop until the editor's window is mapped at that size.
    bool shownAt (HostWindow& window, int w, int h, std::chrono::milliseconds limit = 5000ms)
    {
        return host.runUntil (
            [&] {
                const auto sizes = window.mappedChildSizes();
                return sizes.size() == 1 && sizes[0] == std::pair<int, int> (w, h);
            },
            limit);
    }

    Host host;
    Instance instance;
};
} // namespace

TEST (ClapGui, RefusesFloatingWindowsAndOtherWindowSystems)
{
    Embedded e;
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (e.gui().get_preferred_api (e.plugin(), &api, &floating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE (floating);

    EXPECT_TRUE (e.gui().is_api_supported (e.plugin(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (e.gui().create (e.plugin(), CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (e.gui().create (e.plugin(), "win32", false));
    EXPECT_FALSE (e.gui().set_transient (e.plugin(), nullptr));

    ASSERT_TRUE (e.gui().create (e.plugin(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (e.gui().create (e.plugin(), CLAP_WINDOW_API_X11, false)) << "a second window";

    clap_window wrong {};
    wrong.api = "cocoa";
    wrong.ptr = nullptr;
    EXPECT_FALSE (e.gui().set_parent (e.plugin(), &wrong));
    clap_window none {};
    none.api = CLAP_WINDOW_API_X11;
    none.x11 = 0;
    EXPECT_FALSE (e.gui().set_parent (e.plugin(), &none));
    EXPECT_FALSE (e.gui().set_scale (e.plugin(), 0.0));
    EXPECT_FALSE (e.gui().set_scale (e.plugin(), -1.0));
    e.gui().destroy (e.plugin());
    e.gui().destroy (e.plugin());
}

TEST (ClapGui, EmbedsTheEditorAndHidesShowsAndRemovesIt)
{
    Embedded e;
    HostWindow window (640, 480);
    ASSERT_TRUE (window.isOpen());
    ASSERT_TRUE (e.open (window));
    const auto [w, h] = e.size();
    ASSERT_TRUE (e.shownAt (window, (int)w, (int)h)) << w << " x " << h;

    // The editor paints: the window is no longer the host's own grey.
    e.host.runFor (1500ms);
    const auto picture = window.capture();
    ASSERT_FALSE (picture.empty());
    EXPECT_NE (picture.at ((int)w / 2, (int)h / 2), 0x202020u);
    if (const char* build = std::getenv ("TARNWICK_BUILD_DIR"))
    {
        std::filesystem::create_directories (std::string (build) + "/screenshots");
        picture.save (std::string (build) + "/screenshots/clap-host.png");
    }

    EXPECT_TRUE (e.gui().hide (e.plugin()));
    EXPECT_TRUE (e.host.runUntil ([&] { return window.mappedChildSizes().empty(); }, 3000ms));
    EXPECT_TRUE (e.gui().show (e.plugin()));
    EXPECT_TRUE (e.shownAt (window, (int)w, (int)h));

    e.gui().destroy (e.plugin());
    EXPECT_TRUE (e.host.runUntil ([&] { return window.childCount() == 0; }, 3000ms));
    EXPECT_FALSE (e.gui().get_size (e.plugin(), nullptr, nullptr));
    EXPECT_FALSE (e.host.callFromWrongThread);
}

TEST (ClapGui, OpeningAndClosingManyTimesLeavesNothingBehind)
{
    Embedded e;
    HostWindow window (640, 480);
    ASSERT_TRUE (e.open (window));
    const auto [w, h] = e.size();
    ASSERT_TRUE (e.shownAt (window, (int)w, (int)h));
    e.gui().destroy (e.plugin());
    // Workers the first window started finish; what is left is the baseline.
    e.host.runFor (2000ms);
    const int threads = threadCount();

    for (int i = 0; i < 12; ++i)
    {
        ASSERT_TRUE (e.open (window)) << i;
        ASSERT_TRUE (e.shownAt (window, (int)w, (int)h)) << i;
        e.host.runFor (50ms);
        e.gui().destroy (e.plugin());
        ASSERT_TRUE (e.host.runUntil ([&] { return window.childCount() == 0; }, 3000ms)) << i;
    }
    e.host.runFor (300ms);
    EXPECT_LE (threadCount(), threads);
    EXPECT_FALSE (e.host.callFromWrongThread);
}
