// A plug-in-sized stand-in for the test of the leak check: a module with a
// few bytes of thread-local storage, as the plug-in modules have.

#include <cstdint>

namespace
{
thread_local std::int64_t counter = 0;
}

extern "C" __attribute__ ((visibility ("default"))) std::int64_t* touchThreadLocal()
{
    ++counter;
    return &counter;
}
