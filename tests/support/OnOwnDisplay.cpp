#include "support/BareDisplay.h"

// The widget tests open windows, move the pointer and photograph the screen:
// each program runs on a display of its own, which no other test's windows
// share. Done before main, before the framework's first window.
namespace
{
[[maybe_unused]] const bool prepared = test_support::useDisplayOfItsOwn() && (test_support::prepareBareDisplay(), true);
}
