#pragma once

// The product's module "Tarnwick Reverb.clap", loaded once per test program
// and initialised, for the tests that need no checks of the entry itself.

#include "TestHost.h"

#include <stdexcept>

namespace testhost
{
inline Module& productModule()
{
    static Module m (TARNWICK_CLAP_MODULE);
    return m;
}

inline const clap_plugin_entry& productEntry()
{
    static bool initialised =
        productModule().entry() != nullptr && productModule().entry()->init (TARNWICK_CLAP_MODULE);
    if (! initialised)
        throw std::runtime_error ("module not loaded: " + productModule().error());
    return *productModule().entry();
}
} // namespace testhost
