#include "support/BareDisplay.h"

// This program photographs the screen and moves the pointer: it runs on a
// display of its own, which no other test's windows share. Done before main,
// before the framework's first window.
namespace
{
[[maybe_unused]] const bool prepared = test_support::useDisplayOfItsOwn() && (test_support::prepareBareDisplay(), true);
}
