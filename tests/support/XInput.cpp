#include "XInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <string>

namespace test_support
{
namespace
{
Display* asDisplay (void* d) { return static_cast<Display*> (d); }

std::string keyNameOf (char c)
{
    switch (c)
    {
        case ' ': return "space";
        case '.': return "period";
        case '-': return "minus";
        case ',': return "comma";
        default: return std::string (1, c);
    }
}

} // namespace

XInput::XInput() : display (XOpenDisplay (nullptr)) {}

XInput::~XInput()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

void XInput::moveTo (int x, int y) { XTestFakeMotionEvent (asDisplay (display), -1, x, y, CurrentTime); }

void XInput::press (int button) { XTestFakeButtonEvent (asDisplay (display), (unsigned)button, True, CurrentTime); }

void XInput::release (int button) { XTestFakeButtonEvent (asDisplay (display), (unsigned)button, False, CurrentTime); }

void XInput::click (int x, int y, int button)
{
    moveTo (x, y);
    press (button);
    release (button);
}

void XInput::wheel (int x, int y, bool up) { click (x, y, up ? 4 : 5); }

void XInput::keyEvent (const std::string& name, bool down)
{
    const KeySym sym = XStringToKeysym (name.c_str());
    const KeyCode code = sym != NoSymbol ? XKeysymToKeycode (asDisplay (display), sym) : 0;
    if (code != 0)
        XTestFakeKeyEvent (asDisplay (display), code, down ? True : False, CurrentTime);
}

void XInput::keyDown (const std::string& name) { keyEvent (name, true); }
void XInput::keyUp (const std::string& name) { keyEvent (name, false); }

void XInput::key (const std::string& name)
{
    keyDown (name);
    keyUp (name);
}

void XInput::type (const std::string& text)
{
    for (const char c : text)
    {
        const bool capital = c >= 'A' && c <= 'Z';
        if (capital)
            keyDown ("Shift_L");
        key (keyNameOf (capital ? (char)(c - 'A' + 'a') : c));
        if (capital)
            keyUp ("Shift_L");
    }
}

void XInput::flush() { XFlush (asDisplay (display)); }

void XInput::sync() { XSync (asDisplay (display), False); }

unsigned long XInput::focusWindow() const
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus (asDisplay (display), &focus, &revert);
    return focus;
}

unsigned long XInput::rootWindow() const { return DefaultRootWindow (asDisplay (display)); }

} // namespace test_support
