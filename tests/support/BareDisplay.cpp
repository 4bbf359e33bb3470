#include "BareDisplay.h"
#include "StopChild.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support
{
namespace
{
pid_t server = 0;
XErrorHandler xlibHandler = nullptr;

int passGoneWindows (Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow)
        return 0;
    return xlibHandler != nullptr ? xlibHandler (display, error) : 0;
}

void stopServer()
{
    if (server > 0)
    {
        stopChild (server);
        server = 0;
    }
}

// Xvfb picks a free display number and writes it to the descriptor it is given.
std::string readDisplayNumber (int fd)
{
    std::string number;
    pollfd wait { fd, POLLIN, 0 };
    char c = 0;
    // The 20 seconds apply to each byte, not to the whole number. If the server dies, read()
    // returns 0 and the loop ends.
    while (poll (&wait, 1, 20000) > 0 && read (fd, &c, 1) == 1 && c != '\n')
        number += c;
    return number;
}
} // namespace

bool useDisplayOfItsOwn (const char* screen)
{
    if (server > 0)
        return true;

    int pipeEnds[2];
    if (pipe (pipeEnds) != 0)
        return false;

    server = fork();
    if (server == 0)
    {
        dup2 (pipeEnds[1], 3);
        const int quiet = open ("/dev/null", O_WRONLY);
        dup2 (quiet, 1);
        dup2 (quiet, 2);
        execlp ("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", (char*)nullptr);
        // Reached only if Xvfb could not be started; _exit skips the exit handlers inherited from
        // the parent.
        _exit (127);
    }
    // While the parent held this end open, a dead server would never show up as end of file.
    close (pipeEnds[1]);
    const auto number = server > 0 ? readDisplayNumber (pipeEnds[0]) : std::string();
    close (pipeEnds[0]);

    if (number.empty())
    {
        stopServer();
        return false;
    }
    setenv ("DISPLAY", (":" + number).c_str(), 1);
    std::atexit (stopServer);
    return true;
}

int displayServerProcess() { return (int)server; }

void prepareBareDisplay()
{
    static Display* const keeper = [] {
        Display* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return display;
        for (const char* name :
             { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
               "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);
        XSync (display, False);
        return display;
    }();
    // Closed at exit, so that a leak check finds no lost connection.
    static const bool closedAtExit = keeper != nullptr && std::atexit ([] { XCloseDisplay (keeper); }) == 0;
    (void)closedAtExit;
}

void letGoneWindowsPass()
{
    if (xlibHandler == nullptr)
        xlibHandler = XSetErrorHandler (passGoneWindows);
}
} // namespace test_support
