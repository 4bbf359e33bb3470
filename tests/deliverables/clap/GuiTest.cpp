// The product's editor embedded in a CLAP host's X11 window, as a host
// drives it: create, scale, size, set_parent, show, hide, resize, destroy.

#include "HostWindow.h"
#include "ProductModule.h"
#include "TestHost.h"
#include "support/BareDisplay.h"
#include "support/EditorLandmarks.h"
#include "support/ThreadCount.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

using namespace testhost;
using namespace std::chrono_literals;

namespace
{
// A display of this program's own: the pictures show only its windows.
[[maybe_unused]] const bool prepared = test_support::useDisplayOfItsOwn() && (test_support::prepareBareDisplay(), true);

// The id every test creates its instance with. The factory knows plug-ins only by this string.
constexpr const char* pluginId = "com.tarnwick.reverb";

using test_support::threadCount;

// Each test starts from the default settings: the editor stores its size there.
bool forgetSettings()
{
    // Only a file below XDG_CONFIG_HOME is removed. With the variable unset nothing is touched,
    // and a file that does not exist is no error.
    const char* config = std::getenv ("XDG_CONFIG_HOME");
    if (config != nullptr)
        std::filesystem::remove (std::string (config) + "/Tarnwick/Reverb/Reverb.settings");
    // The value says nothing about success. It exists so that a member initialiser can call the
    // function and run it before the later members are built.
    return true;
}

// A host with one instance of the product whose editor can be opened. It has no destructor of its
// own, so tests call gui().destroy themselves when they are done with the window.
struct Embedded
{
    // The settings go first: an instance built before that could still pick up the editor size an
    // earlier test left behind.
    Embedded() : fresh (forgetSettings()), instance (productEntry(), host, pluginId)
    {
        // gtest's ASSERT macros return from the function and cannot be used in a constructor. A
        // throw ends the test here, before gui() could dereference a null extension.
        if (! instance.initialised || instance.gui == nullptr)
            throw std::runtime_error ("no window extension");
    }

    // The constructor has checked the pointer, so it is never null here.
    const clap_plugin_gui& gui() const { return *instance.gui; }
    const clap_plugin* plugin() const { return instance.plugin; }

    // The editor's size in host pixels, scale included. A failed call fails the test but does not
    // stop it, and the zeros remain if nothing was written.
    std::pair<uint32_t, uint32_t> size() const
    {
        uint32_t w = 0, h = 0;
        EXPECT_TRUE (gui().get_size (plugin(), &w, &h));
        return { w, h };
    }

    // The host's side of opening the window, in the order the format asks for.
    bool open (HostWindow& window, double scale = 1.0)
    {
        // Nothing else here works without a created window, so a refusal ends the sequence. A test
        // that calls this twice has to destroy the first window in between.
        if (! gui().create (plugin(), CLAP_WINDOW_API_X11, false))
            return false;
        // The scale comes before the size is read, because it changes the answer: at scale 2, an
        // editor of 1600 x 750 reports 3200 x 1500.
        gui().set_scale (plugin(), scale);
        // The host's window takes the editor's size before the editor is put into it, whatever
        // size the test gave it at first.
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
        // Exactly one mapped child is accepted. A leftover window from an earlier opening makes
        // this time out just as a wrong size does.
        return host.runUntil (
            [&] {
                const auto sizes = window.mappedChildSizes();
                return sizes.size() == 1 && sizes[0] == std::pair<int, int> (w, h);
            },
            limit);
    }

    // Members are built in the order they are declared: settings removed, host, then instance.
    // They are destroyed in reverse, so the host outlives the plug-in that calls it. Keep this
    // order.
    bool fresh;
    Host host;
    Instance instance;
};
} // namespace

// Checks each refusal on one instance and places a valid create between them, which shows that
// refused calls leave nothing behind that blocks the real one.
TEST (ClapGui, RefusesFloatingWindowsAndOtherWindowSystems)
{
    Embedded e;
    // Both start at the opposite of the expected answer, so a call that returns true without
    // writing them is caught.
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

    // One parent names another window system, the other the right one with window id 0, which X11
    // uses for no window. Both must be refused while a created editor is waiting for its parent.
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
    // The second destroy finds no window and must do nothing.
    e.gui().destroy (e.plugin());
    e.gui().destroy (e.plugin());
}

// Follows one editor through its whole life in the host's window, and judges by what the X server
// shows as well as by the return values.
TEST (ClapGui, EmbedsTheEditorAndHidesShowsAndRemovesIt)
{
    Embedded e;
    HostWindow window (640, 480);
    ASSERT_TRUE (window.isOpen());
    ASSERT_TRUE (e.open (window));
    const auto [w, h] = e.size();
    ASSERT_TRUE (e.shownAt (window, (int)w, (int)h)) << w << " x " << h;

    // The whole editor, unscaled, fills the host's window.
    EXPECT_EQ (w, 1280u);
    EXPECT_EQ (h, 600u);
    // The editor paints on its own time: wait until what a user sees is there.
    Picture picture;
    // The result is ignored on purpose. If the time runs out, the loop below names each landmark
    // that is missing and the colour found there.
    e.host.runUntil (
        [&] {
            picture = window.capture();
            return ! picture.empty() &&
                   test_support::landmarksShown ([&] (int x, int y) { return picture.at (x, y); }, 0, 0, 1.0f);
        },
        5000ms);
    // Stops before any pixel is read from an empty picture.
    ASSERT_FALSE (picture.empty());
    for (const auto& mark : test_support::editorLandmarks)
        EXPECT_TRUE (test_support::looksLike (picture.at (mark.x, mark.y), mark.rgb))
            << mark.what << " at " << mark.x << ", " << mark.y << " is "
            << test_support::hex (picture.at (mark.x, mark.y));
    picture.save (test_support::screenshotPath ("clap-host.png"));

    // Hiding only unmaps the window, so the check is on mapped children. The editor must come back
    // at the same size without a new create or set_parent.
    EXPECT_TRUE (e.gui().hide (e.plugin()));
    EXPECT_TRUE (e.host.runUntil ([&] { return window.mappedChildSizes().empty(); }, 3000ms));
    EXPECT_TRUE (e.gui().show (e.plugin()));
    EXPECT_TRUE (e.shownAt (window, (int)w, (int)h));

    e.gui().destroy (e.plugin());
    // This counts unmapped children too, so a window that was merely hidden does not pass. A
    // failed query gives -1, which is not taken for zero either.
    EXPECT_TRUE (e.host.runUntil ([&] { return window.childCount() == 0; }, 3000ms));
    // With no window the call has to fail before it writes, as both pointers are null.
    EXPECT_FALSE (e.gui().get_size (e.plugin(), nullptr, nullptr));
    EXPECT_FALSE (e.host.callFromWrongThread);
}

// Opens the editor in the same host window again and again, and compares the number of threads
// with the number after a first complete round.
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
    // Taken after one opening, not before it, so that threads which start once and stay are part
    // of the baseline and do not count as a leak.
    const int threads = threadCount();

    for (int i = 0; i < 12; ++i)
    {
        ASSERT_TRUE (e.open (window)) << i;
        ASSERT_TRUE (e.shownAt (window, (int)w, (int)h)) << i;
        e.host.runFor (50ms);
        e.gui().destroy (e.plugin());
        // Each round waits until the old child is gone. Otherwise the next shownAt could see two
        // children, or take the old one for the new.
        ASSERT_TRUE (e.host.runUntil ([&] { return window.childCount() == 0; }, 3000ms)) << i;
    }
    e.host.runFor (300ms);
    // Fewer threads are fine, since a worker of the baseline may have ended meanwhile.
    EXPECT_LE (threadCount(), threads);
    EXPECT_FALSE (e.host.callFromWrongThread);
}

// Works through the size rules before any parent is set, then embeds the editor to see that the
// size agreed on is the one painted.
TEST (ClapGui, SizesFollowTheEditorsRulesAndTheHostsScale)
{
    Embedded e;
    ASSERT_TRUE (e.gui().create (e.plugin(), CLAP_WINDOW_API_X11, false));
    EXPECT_TRUE (e.gui().can_resize (e.plugin()));
    clap_gui_resize_hints hints {};
    ASSERT_TRUE (e.gui().get_resize_hints (e.plugin(), &hints));
    EXPECT_TRUE (hints.can_resize_horizontally && hints.can_resize_vertically);
    EXPECT_FALSE (hints.preserve_aspect_ratio) << "the width per height is free within a range";

    struct Case
    {
        uint32_t w, h, fitW, fitH;
    };
    // The height is settled first and the width then fitted to it, between about 2.13 and 2.83
    // times the height. 900 x 450 is too narrow and becomes 960, 3000 x 600 too wide and becomes
    // 1700. A height of 2000 comes down to 1200, which lifts the width of 100 to 2560. 1600 x 750
    // already fits.
    for (const auto c : { Case { 900, 450, 960, 450 }, Case { 3000, 600, 1700, 600 }, Case { 100, 2000, 2560, 1200 },
                          Case { 1600, 750, 1600, 750 } })
    {
        uint32_t w = c.w, h = c.h;
        ASSERT_TRUE (e.gui().adjust_size (e.plugin(), &w, &h));
        EXPECT_EQ (w, c.fitW) << c.w << " x " << c.h;
        EXPECT_EQ (h, c.fitH) << c.w << " x " << c.h;
        // A host may pass an adjusted size in again, so a second pass must not move it further.
        uint32_t again = w, againH = h;
        e.gui().adjust_size (e.plugin(), &again, &againH);
        EXPECT_EQ (again, w) << "an adjusted size stays";
    }

    ASSERT_TRUE (e.gui().set_size (e.plugin(), 1600, 750));
    EXPECT_EQ (e.size(), std::make_pair (1600u, 750u));

    // The host's scale multiplies the editor's own size; sizes stay the editor's rules.
    ASSERT_TRUE (e.gui().set_scale (e.plugin(), 2.0));
    EXPECT_EQ (e.size(), std::make_pair (3200u, 1500u));
    // At scale 2 this is 960 x 450 of the editor's own, the smallest width allowed for that
    // height, so it stays as it is.
    uint32_t w = 1920, h = 900;
    ASSERT_TRUE (e.gui().adjust_size (e.plugin(), &w, &h));
    EXPECT_EQ (w, 1920u);
    EXPECT_EQ (h, 900u) << "960 x 450 of the editor's own";
    ASSERT_TRUE (e.gui().set_size (e.plugin(), 1920, 900));
    EXPECT_EQ (e.size(), std::make_pair (1920u, 900u));
    // Answering set_size with a resize request could send host and editor round in circles.
    EXPECT_TRUE (e.host.resizeRequests.empty()) << "the host's own changes are not asked back";

    // The window is made at the size already set, and set_parent has to keep that size instead of
    // going back to the default.
    HostWindow window (1920, 900);
    clap_window parent {};
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = window.id();
    ASSERT_TRUE (e.gui().set_parent (e.plugin(), &parent));
    ASSERT_TRUE (e.gui().show (e.plugin()));
    EXPECT_TRUE (e.shownAt (window, 1920, 900));
    Picture picture;
    e.host.runUntil (
        [&] {
            // 1920 x 900 is 1.5 times the default 1280 x 600, so the landmarks are looked for at
            // 1.5 times their place. The colours get a tolerance of 16 because the picture is
            // scaled.
            picture = window.capture();
            return ! picture.empty() &&
                   test_support::landmarksShown ([&] (int x, int y) { return picture.at (x, y); }, 0, 0, 1.5f, 16);
        },
        5000ms);
    // The same factor in whole numbers: a mark at x = 101 is read at 303 / 2 = 151.
    for (const auto& mark : test_support::editorLandmarks)
        EXPECT_TRUE (test_support::looksLike (picture.at (mark.x * 3 / 2, mark.y * 3 / 2), mark.rgb, 16))
            << "at 150 %: " << mark.what << " is " << test_support::hex (picture.at (mark.x * 3 / 2, mark.y * 3 / 2));
    e.gui().destroy (e.plugin());
}

// The user drags the editor's corner: the editor asks the host for the new size.
TEST (ClapGui, TheEditorsOwnResizeIsOfferedToTheHost)
{
    Embedded e;
    HostWindow window (1280, 600);
    // Plays a host that agrees: it resizes its own window first, then says yes.
    e.host.onResizeRequest = [&window] (uint32_t w, uint32_t h) {
        window.resize ((int)w, (int)h);
        return true;
    };
    ASSERT_TRUE (e.open (window));
    ASSERT_TRUE (e.shownAt (window, 1280, 600));
    e.host.runFor (300ms);

    // Moves the real pointer of the display. The positions are screen coordinates, and they match
    // the editor's because the host window is created at 0, 0.
    const auto run = [] (const std::string& command) { return std::system (("xdotool " + command).c_str()) == 0; };
    // The grip is taken 8 pixels inside the corner of 1280 x 600.
    ASSERT_TRUE (run ("mousemove 1272 592 mousedown 1"));
    e.host.runFor (100ms);
    // The host's loop runs between the steps, so the editor can follow the drag as several moves
    // instead of one jump.
    ASSERT_TRUE (run ("mousemove 1500 700"));
    e.host.runFor (100ms);
    ASSERT_TRUE (run ("mousemove 1600 750"));
    e.host.runFor (100ms);
    ASSERT_TRUE (run ("mouseup 1"));
    ASSERT_TRUE (e.host.runUntil ([&] { return ! e.host.resizeRequests.empty(); }, 3000ms));

    // A drag may ask more than once; the last request is the one that must be in force.
    const auto [w, h] = e.host.resizeRequests.back();
    // Only growth is checked, as the final size depends on the grip and on the editor's rules.
    EXPECT_GT (h, 600u);
    EXPECT_EQ (e.size(), std::make_pair (w, h));
    uint32_t aw = w, ah = h;
    e.gui().adjust_size (e.plugin(), &aw, &ah);
    EXPECT_EQ (std::make_pair (aw, ah), std::make_pair (w, h)) << "within the editor's rules";
    EXPECT_TRUE (e.shownAt (window, (int)w, (int)h));

    // A host that refuses keeps the editor at the size it has.
    e.host.onResizeRequest = [] (uint32_t, uint32_t) { return false; };
    const auto before = e.size();
    // Grips the new corner, again 8 pixels inside, and drags inwards. A size of 1600 x 750 would
    // be gripped at 1592, 742.
    ASSERT_TRUE (run ("mousemove " + std::to_string (w - 8) + " " + std::to_string (h - 8) + " mousedown 1"));
    e.host.runFor (100ms);
    ASSERT_TRUE (run ("mousemove " + std::to_string (w - 200) + " " + std::to_string (h - 100) + " mouseup 1"));
    // Nothing should happen here, so there is no condition to wait for. The pause gives an
    // unwanted resize time to show.
    e.host.runFor (500ms);
    EXPECT_EQ (e.size(), before);
    e.gui().destroy (e.plugin());
}

namespace
{
std::atomic<int> hostErrors { 0 };

int countHostError (Display*, XErrorEvent*)
{
    ++hostErrors;
    return 0;
}

// The host destroys its window with the plug-in's still in it, and lets the
// plug-in run on for thirty of its frames.
void destroyTheWindowUnderTheEditor (Embedded& e, HostWindow& window)
{
    ASSERT_TRUE (e.open (window));
    ASSERT_TRUE (e.shownAt (window, 1280, 600));
    e.host.runFor (300ms);
    window.destroy();
    EXPECT_TRUE (e.host.runUntil ([&] { return ! e.host.windowClosings.empty(); }, 3000ms));
    e.host.runFor (1000ms);
}
} // namespace

// A host that destroys its window before it destroys the plug-in's: without
// an X error handler of its own, the plug-in's next drawing into its dead
// window would end the host through Xlib's default handler.
TEST (ClapGui, AHostThatDestroysItsWindowFirstIsToldAndLivesOn)
{
    Embedded e;
    {
        HostWindow window (1280, 600);
        destroyTheWindowUnderTheEditor (e, window);
        EXPECT_EQ (e.host.windowClosings, std::vector<bool> { true }) << "the plug-in's window is gone";
    }
    e.gui().destroy (e.plugin());

    HostWindow again (1280, 600);
    ASSERT_TRUE (e.open (again));
    EXPECT_TRUE (e.shownAt (again, 1280, 600));
    e.gui().destroy (e.plugin());
    EXPECT_EQ (e.host.windowClosings.size(), 1u);
    EXPECT_FALSE (e.host.callFromWrongThread);
}

// A host that, told the window is gone, hands the editor a new one instead of
// destroying it first.
TEST (ClapGui, AfterItsWindowWasDestroyedTheEditorTakesANewParent)
{
    Embedded e;
    {
        HostWindow window (1280, 600);
        destroyTheWindowUnderTheEditor (e, window);
    }
    HostWindow again (1280, 600);
    clap_window parent {};
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = again.id();
    ASSERT_TRUE (e.gui().set_parent (e.plugin(), &parent));
    ASSERT_TRUE (e.gui().show (e.plugin()));
    EXPECT_TRUE (e.shownAt (again, 1280, 600));
    e.gui().destroy (e.plugin());
    EXPECT_EQ (e.host.windowClosings, std::vector<bool> { true });
}

// A host with an X error handler of its own keeps it for its own errors and
// gets none of the plug-in's; it is in force again once the plug-in is gone.
TEST (ClapGui, TheHostsOwnXErrorHandlerGetsItsOwnErrorsAndNoneOfThePlugIns)
{
    const auto before = XSetErrorHandler (countHostError);
    {
        Embedded e;
        HostWindow window (1280, 600);
        ASSERT_TRUE (e.open (window));
        ASSERT_TRUE (e.shownAt (window, 1280, 600));

        // A window id of the host's connection that names no window.
        XMapWindow (window.connection(), XAllocID (window.connection()));
        XSync (window.connection(), False);
        EXPECT_EQ (hostErrors.load(), 1);
        e.gui().destroy (e.plugin());

        HostWindow second (1280, 600);
        destroyTheWindowUnderTheEditor (e, second);
        e.gui().destroy (e.plugin());
        EXPECT_EQ (hostErrors.load(), 1) << "the plug-in's errors on its dead window are its own";
    }
    EXPECT_EQ (XSetErrorHandler (before), &countHostError) << "the host's handler is in force again";
}
