#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/tempdir.h"
#include "support/waitUntil.h"

namespace {

TEST(process, CommandLinesSplitAtBlanksOutsideQuotes)
{
    struct {
        const char* line;
        std::vector<std::string> arguments;
    } cases[] = {
        {"prog a  b", {"prog", "a", "b"}},
        {"  \"/opt/mon prog\" \"deux mots\" x", {"/opt/mon prog", "deux mots", "x"}},
        {"prog \"\" x", {"prog", "", "x"}},
        {"prog a\"b c\"d", {"prog", "ab cd"}},
        {"prog ; rm -rf /", {"prog", ";", "rm", "-rf", "/"}},
        {"prog \"ouvert", {}},
        {"   ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.arguments, splitCommandLine(c.line)) << c.line;
}

TEST(process, LaunchRunsTheProgramWithoutAShellAndDoesNotWait)
{
    tempDir dir;
    std::string target = dir.file("lancé $HOME;x");
    ASSERT_EQ(1, launchProcess("touch \"" + target + "\""));
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(target); })) << "no shell read the $ or the ;";
    EXPECT_EQ(0, launchProcess("/nonexistent/programme"));
    EXPECT_EQ(0, launchProcess("\"touch"));
    EXPECT_EQ(0, launchProcess(""));
}

}
