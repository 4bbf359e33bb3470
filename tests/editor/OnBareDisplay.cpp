#include "support/BareDisplay.h"

// The widgets' windows open on the display the tests were given, which has no
// window manager. Done before main, before the framework's first window.
namespace
{
[[maybe_unused]] const bool prepared = (test_support::prepareBareDisplay(), true);
}
