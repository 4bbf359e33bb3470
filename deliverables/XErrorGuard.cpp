#include "deliverables/XErrorGuard.h"

// The framework's X declarations: its windowing and its table of Xlib's functions.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <dlfcn.h>

namespace reverb::xerrors
{
namespace
{
using Handler = int (*) (Display*, XErrorEvent*);

// Read by the handler, which runs on whichever thread made the request.
std::array<std::atomic<Display*>, 8> owned {};
std::atomic<Handler> earlier { nullptr };
bool inChain = false; // the module's handler is in Xlib's chain

bool isOwned (const Display* display) noexcept
{
    for (auto& slot : owned)
        if (slot.load() == display)
            return true;
    return false;
}

int onError (Display* display, XErrorEvent* event)
{
    if (display != nullptr && isOwned (display))
        return 0;
    const auto next = earlier.load();
    return next != nullptr ? next (display, event) : 0;
}

// A handler installed over the module's still calls it: the module's code
// must stay mapped after the host lets the module go.
void stayLoaded()
{
    Dl_info info {};
    if (dladdr (reinterpret_cast<void*> (&onError), &info) != 0 && info.dli_fname != nullptr)
        dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Lives from the first guard until the framework shuts down; it goes before
// the framework's display closes, which was there before it.
class Installation final : public juce::DeletedAtShutdown
{
public:
    explicit Installation (Display* frameworkDisplay) : display (frameworkDisplay)
    {
        own (display);
        if (! inChain)
        {
            earlier = juce::X11Symbols::getInstance()->xSetErrorHandler (onError);
            inChain = true;
        }
    }

    ~Installation() override
    {
        auto* x = juce::X11Symbols::getInstance();
        // Errors of requests already made arrive now, while they are still taken.
        if (display != nullptr)
            x->xSync (display, False);
        disown (display);
        if (inChain)
        {
            const auto current = x->xSetErrorHandler (earlier.load());
            if (current == &onError)
                inChain = false;
            else
            {
                x->xSetErrorHandler (current);
                stayLoaded();
            }
        }
        instance = nullptr;
    }

    static inline Installation* instance = nullptr;

private:
    Display* display;
};
} // namespace

void guard()
{
    if (Installation::instance != nullptr)
        return;
    auto* windowing = juce::XWindowSystem::getInstance();
    if (windowing == nullptr || windowing->getDisplay() == nullptr)
        return;
    Installation::instance = new Installation (windowing->getDisplay());
}

void own (Display* display)
{
    if (display == nullptr || isOwned (display))
        return;
    for (auto& slot : owned)
    {
        Display* empty = nullptr;
        if (slot.compare_exchange_strong (empty, display))
            return;
    }
}

void disown (Display* display)
{
    if (display == nullptr)
        return;
    for (auto& slot : owned)
    {
        Display* expected = display;
        slot.compare_exchange_strong (expected, nullptr);
    }
}
} // namespace reverb::xerrors
