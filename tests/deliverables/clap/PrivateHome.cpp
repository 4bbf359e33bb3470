// Every CLAP test program runs with home and configuration folders of its
// own, however it is started: the module reads and writes the shared
// settings under them (the editor stores its size there), and the real
// user's files are never read or touched.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
class PrivateHome final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        auto pattern = (std::filesystem::temp_directory_path() / "clap-home-XXXXXX").string();
        if (::mkdtemp (pattern.data()) == nullptr)
        {
            ADD_FAILURE() << "no temporary home folder";
            return;
        }
        home = pattern;
        std::filesystem::create_directory (home / ".config");
        ::setenv ("HOME", home.c_str(), 1);
        ::setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    }

    void TearDown() override
    {
        std::error_code error;
        if (! home.empty())
            std::filesystem::remove_all (home, error);
    }

private:
    std::filesystem::path home;
};

[[maybe_unused]] ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment (new PrivateHome);
} // namespace
