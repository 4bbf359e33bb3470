#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
std::string variable (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? value : "";
}
}

TEST (TestProgram, RunsInAHomeOfItsOwn)
{
    const passwd* user = ::getpwuid (::getuid());
    ASSERT_NE (user, nullptr);
    const std::filesystem::path home (variable ("HOME"));

    EXPECT_NE (home, std::filesystem::path (user->pw_dir));
    EXPECT_EQ (home.filename().string().rfind ("tarnwick-home-", 0), 0u) << home;
    EXPECT_TRUE (std::filesystem::is_directory (home / ".config"));
    EXPECT_EQ (std::filesystem::path (variable ("XDG_CONFIG_HOME")), home / ".config");
}
