// The sanitizer stage's leak check has to survive the thread-local storage
// of a loaded module, wherever the allocator puts it.
//
// glibc gives a module's thread-local block to each thread through malloc, on
// the thread's first use. The leak checker of this toolchain looks at the 16
// bytes before such a block for a header that older glibc wrote whenever the
// block starts 16 bytes into a page; with this glibc they are the sanitizer's
// own chunk header, and scanning the range it reads from them kills the
// checker at exit ("Tracer caught signal 11"). One small block in 128 lands
// there, so whether a test dies depends on the machine's allocation order.
// This test puts the block there on purpose; it passes when the process
// exits cleanly, leak check included.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>

#if defined(__SANITIZE_ADDRESS__)
#define TARNWICK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWICK_ADDRESS_SANITIZER 1
#endif
#endif

namespace
{
using Touch = std::int64_t* (*) ();

bool startsSixteenBytesIntoAPage (const void* p) { return reinterpret_cast<std::uintptr_t> (p) % 4096 == 16; }

// The allocator hands out the blocks of one size one after the other: takes
// them until the next one starts 16 bytes into a page, and tells where.
const char* nextBlockAtTheCheckersBlindSpot()
{
    static char* taken[20000];

    for (size_t i = 0; i < std::size (taken); ++i)
    {
        taken[i] = static_cast<char*> (std::malloc (sizeof (std::int64_t)));

        if (i > 0 && startsSixteenBytesIntoAPage (taken[i] + (taken[i] - taken[i - 1])))
            return taken[i] + (taken[i] - taken[i - 1]);
    }

    return nullptr;
}

enum class Ending
{
    keptLoaded,
    unloaded
};

class LeakCheckAtExit : public ::testing::TestWithParam<Ending>
{};

TEST_P (LeakCheckAtExit, SurvivesAModulesThreadLocalBlockAnywhere)
{
#if ! TARNWICK_ADDRESS_SANITIZER
    GTEST_SKIP() << "only the address sanitizer's leak check reads thread-local blocks";
#else
    void* module = dlopen (TARNWICK_THREAD_LOCAL_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << dlerror();
    auto touch = reinterpret_cast<Touch> (dlsym (module, "touchThreadLocal"));
    ASSERT_NE (touch, nullptr);

    const char* spot = nextBlockAtTheCheckersBlindSpot();
    ASSERT_NE (spot, nullptr) << "no block of this size started 16 bytes into a page";
    ASSERT_EQ (reinterpret_cast<const char*> (touch()), spot) << "the module's block went elsewhere: the test shows nothing";

    if (GetParam() == Ending::unloaded)
        dlclose (module);
#endif
}

INSTANTIATE_TEST_SUITE_P (Modules, LeakCheckAtExit, ::testing::Values (Ending::keptLoaded, Ending::unloaded),
                          [] (const auto& testInfo) {
                              return std::string (testInfo.param == Ending::keptLoaded ? "KeptLoaded" : "Unloaded");
                          });
} // namespace
