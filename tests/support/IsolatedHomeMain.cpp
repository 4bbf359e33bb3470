#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// Every test program runs with a home and configuration folder of its own, so
// that no test reads or writes the real user's files, even when ctest or the
// program is started by hand rather than by scripts/test.sh.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    std::string folder = (std::filesystem::temp_directory_path() / "tarnwick-home-XXXXXX").string();
    if (::mkdtemp (folder.data()) == nullptr)
    {
        std::perror ("test home");
        return 2;
    }
    const std::filesystem::path home (folder);
    std::filesystem::create_directory (home / ".config");
    ::setenv ("HOME", home.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);

    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
