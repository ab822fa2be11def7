/*
 * Starts programs from a command line or from a program with separate arguments, and checks what
 * reaches them. Splitting is tested by itself; the launches are judged by the files that the
 * started programs leave in a temporary folder. A launch answers 1 once the program is started,
 * not finished, so the tests poll for its output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/heldSignalsRecorder.h"
#include "support/tempdir.h"
#include "support/waitUntil.h"

namespace {

TEST(process, CommandLinesSplitAtBlanksOutsideQuotes)
{
    // Quotes may open inside a word and join its parts, as a"b c"d gives ab cd. A quote left open
    // and a blank line both give an empty list.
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
    // A shell would replace $HOME even inside the double quotes, and the file would appear under
    // another name.
    std::string target = dir.file("lancé $HOME;x");
    ASSERT_EQ(1, launchProcess("touch \"" + target + "\""));
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(target); })) << "no shell read the $ or the ;";
    // A missing program, an open quote and an empty line share the answer 0.
    EXPECT_EQ(0, launchProcess("/nonexistent/programme"));
    EXPECT_EQ(0, launchProcess("\"touch"));
    EXPECT_EQ(0, launchProcess(""));
}

// A program that writes how many arguments it got, and each on a line of its own.
std::string writeArgumentRecorder(const tempDir& dir, const std::string& name, const std::string& output)
{
    // The count comes first, so one empty argument gives "1" and a blank line, which no argument
    // at all would not.
    std::string path = dir.write(name, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + output + "'\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

TEST(process, AProgramAndItsArgumentsApartReachItWhole)
{
    tempDir dir;
    std::filesystem::create_directory(dir.file("mon \"dossier\""));
    const std::string output = dir.file("arguments");
    const std::string program = writeArgumentRecorder(dir, "mon \"dossier\"/le lecteur", output);
    struct {
        const char* name;
        std::vector<std::string> arguments;
        // The third row passes é as the single byte 0xE9 and expects its two UTF-8 bytes here.
        std::string recorded;
    } cases[] = {
        {"blanks, quotes and shell words", {"/var/log/mon \"journal\" $HOME;x.log"}, "1\n/var/log/mon \"journal\" $HOME;x.log\n"},
        {"an empty argument stays one", {""}, "1\n\n"},
        {"the system's letters become UTF-8", {"journal\xe9t\xe9.log", "b"}, "2\njournal\u00e9t\u00e9.log\nb\n"},
    };
    for (const auto& c : cases) {
        // Without this the wait below would be satisfied by the previous row's output.
        std::filesystem::remove(output);
        ASSERT_EQ(1, launchProcess(program, c.arguments)) << c.name;
        EXPECT_TRUE(waitUntil([&] {
            // The shell creates the file before printf fills it, so existence alone is too early a
            // sign.
            return std::filesystem::exists(output) && tempDir::read(output).size() >= c.recorded.size();
        })) << c.name;
        EXPECT_EQ(c.recorded, tempDir::read(output)) << c.name;
    }
    EXPECT_EQ(0, launchProcess(dir.file("absent"), {"x"}));
    EXPECT_EQ(0, launchProcess("", {"x"}));
    EXPECT_EQ(0, launchProcess(dir.path(), {})) << "a folder is not a program";
}

// A mask and an ignored signal outlive the exec: a program the console starts holds back none
// of what its threads hold back for their signal thread, and ignores none, so Ctrl+C or kill
// stops it.
TEST(process, AProgramStartsWithNoSignalHeldBackNorIgnored)
{
    tempDir dir;
    const std::string held = dir.file("held");
    const std::string program = writeHeldSignalsRecorder(dir, "recorder", held);
    EXPECT_EQ("", signalsHeldByAProgramStartedBy(held, [&] { return launchProcess(program, {}) == 1; }));
}

}
