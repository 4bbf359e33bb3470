#pragma once

// Real input through the display server (the XTEST extension), as xdotool
// sends it: the events take the same road as a user's mouse and keyboard,
// keyboard focus and pointer grabs included. Kept apart from the framework's
// headers (the X11 headers clash with them). Coordinates are the screen's.

#include <string>

namespace test_support
{
class XInput
{
public:
    XInput();
    ~XInput();
    XInput (const XInput&) = delete;
    XInput& operator= (const XInput&) = delete;

    bool ready() const noexcept { return display != nullptr; }

    void moveTo (int x, int y);
    void press (int button = 1);
    void release (int button = 1);
    void click (int x, int y, int button = 1);
    // One wheel notch up (button 4) or down (button 5).
    void wheel (int x, int y, bool up);

    // Keys by X key name: "Escape", "Return", "space", "Control_L", "a", ...
    void keyDown (const std::string& name);
    void keyUp (const std::string& name);
    void key (const std::string& name);
    // Letters, digits, space, '.', '-', with Shift for capitals.
    void type (const std::string& text);

    // Sends what is queued; the program sees it when its message loop runs.
    void flush();
    // Sends what is queued and waits until the display server has taken it.
    void sync();

    // The window that holds the display server's keyboard focus (0 for
    // none, 1 for the pointer's window) and the display's root window.
    unsigned long focusWindow() const;
    unsigned long rootWindow() const;

private:
    void keyEvent (const std::string& name, bool down);

    void* display = nullptr;
};
} // namespace test_support
