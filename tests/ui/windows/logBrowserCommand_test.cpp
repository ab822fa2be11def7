// The log browser started as a real program: the journal's path reaches it as one argument
// whatever it holds, without a setting the desktop's viewer or a pager in a terminal shows it,
// a program that does not start is looked for, and only one the operator chose is remembered.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/gfileName.h"
#include "base/gregistryKey.h"
#include "base/plog.h"
#include "platform/registry.h"
#include "platform/textcodec.h"
#include "support/environmentScope.h"
#include "support/scriptedAnswers.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"
#include "ui/windows/logBrowserCommand.h"

namespace {
const char findTitle[] = "Choisir l'afficheur de journal";

struct logBrowser : ::testing::Test {
    // The defaults are looked for in PATH: none is found unless a test puts it there.
    void SetUp() override
    {
        registryClose();
        std::filesystem::create_directories(bin());
    }
    std::string bin() const { return dir.file("bin"); }
    void TearDown() override
    {
        plog::reset();
        registryClose();
    }
    // A program at that place below the folder that writes the number of its arguments, then
    // each, a line apiece. The names are in the system's code page.
    std::string browserAt(const std::string& name)
    {
        const std::string place = dir.file(cp1252ToUtf8(name));
        std::filesystem::create_directories(std::filesystem::path(place).parent_path());
        std::filesystem::remove(output());
        std::string script = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + output() + "'\n";
        dir.write(cp1252ToUtf8(name), script);
        std::filesystem::permissions(place, std::filesystem::perms::owner_all);
        return dir.path() + "/" + name;
    }
    std::string output() const { return dir.file("arguments"); }
    // What the started browser wrote, once it wrote that much.
    std::string heard(const std::string& expected)
    {
        waitUntil([&] { return std::filesystem::exists(output()) && tempDir::read(output()).size() >= expected.size(); });
        return std::filesystem::exists(output()) ? tempDir::read(output()) : std::string();
    }
    static void configure(const std::string& program)
    {
        ASSERT_TRUE(gregistryKey().writeString(gstr("LogBrowser"), gstr(program.c_str())));
    }
    static std::string remembered()
    {
        gstr value;
        return gregistryKey().queryString(gstr("LogBrowser"), value) ? value.c_str() : "(none)";
    }
    // The file choosers asked so far: their titles and filters.
    std::vector<std::string> searches() const
    {
        std::vector<std::string> asked;
        for (const scriptedAnswers::question& q : answers.questions())
            asked.push_back(q.text + " / " + q.file.filter);
        return asked;
    }

    isolatedEnvironment env;
    testJournal journal{false};
    scriptedAnswers answers;
    tempDir dir;
    environmentScope path{"PATH", dir.file("bin")};
};
}

TEST_F(logBrowser, TheJournalsPathReachesTheBrowserWholeAndTheProgramIsRemembered)
{
    struct row {
        const char* name;
        const char* program;
        const char* journal;
    } rows[] = {
        {"blanks and quotes in both", "mon \"lecteur\"/lecteur de journal", "journal \"nord\" du site.log"},
        {"what a shell would read", "lecteur;x", "$HOME;rm x`y`.log"},
        {"letters of the system's code page", "lecteur \xe9t\xe9", "journal d'\xe9t\xe9.log"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string program = browserAt(r.program);
        configure(program);
        const std::string journalPath = dir.path() + "/" + r.journal;
        plog::close();
        ASSERT_TRUE(plog::open(gfileName(journalPath.c_str())));
        EXPECT_TRUE(startLogBrowser());
        const std::string expected = "1\n" + cp1252ToUtf8(journalPath) + "\n";
        EXPECT_EQ(expected, heard(expected));
        EXPECT_EQ(program, remembered());
    }
    EXPECT_TRUE(searches().empty());
}

TEST_F(logBrowser, WithoutAJournalTheArgumentIsEmpty)
{
    configure(browserAt("lecteur"));
    EXPECT_TRUE(startLogBrowser());
    EXPECT_EQ("1\n\n", heard("1\n\n"));
}

// Whatever "LogBrowser" holds that does not start, the operator is told why and looks for the
// program; a choice that does not start either is told and asked again, and giving up stores
// nothing.
TEST_F(logBrowser, AProgramThatDoesNotStartIsToldAndLookedForUntilOneStarts)
{
    plog::close();
    ASSERT_TRUE(plog::open(gfileName(journal.path().c_str())));
    const std::string missing = dir.file("absent/lecteur");
    const std::string noViewer =
        "Aucun afficheur de journal n'est choisi, et cet ordinateur n'a ni l'afficheur du bureau (xdg-open), ni terminal "
        "(x-terminal-emulator, xterm) pour montrer le journal. Veuillez choisir le programme qui l'affichera.";
    const auto didNotStart = [](const std::string& program) {
        return "L'afficheur de journal \u00ab\u00a0" + program +
               "\u00a0\u00bb n'a pas pu \u00eatre lanc\u00e9. Veuillez choisir le programme qui affichera le journal.";
    };
    const std::string notAProgram = dir.file("notes.txt");
    dir.write("notes.txt", "pas un programme\n");
    struct row {
        const char* name;
        std::function<void()> setting;
        std::string why;
        std::string rememberedAfterGivingUp;
    } rows[] = {
        {"no setting: no viewer nor terminal on the path", [] {}, noViewer, "(none)"},
        {"a Windows program of an earlier version", [] { configure("C:\\MORVIK\\MorvikLB.exe"); }, noViewer,
         "C:\\MORVIK\\MorvikLB.exe"},
        {"a program that is gone", [&] { configure(missing); }, didNotStart(missing), missing},
        {"an empty setting", [] { configure(""); }, noViewer, ""},
        {"a number in its place", [] { ASSERT_TRUE(gregistryKey().writeInt(gstr("LogBrowser"), 5)); }, noViewer, "(none)"},
        {"a folder", [&] { configure(dir.path()); }, didNotStart(dir.path()), dir.path()},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        gregistryKey().deleteValue(gstr("LogBrowser"));
        r.setting();
        answers.answer(messageAnswer::ok);
        answers.answerFile(notAProgram);
        answers.answer(messageAnswer::ok);
        answers.answerFile("");
        const size_t before = answers.questions().size();
        EXPECT_FALSE(startLogBrowser());
        const std::vector<scriptedAnswers::question> asked = answers.questions();
        ASSERT_EQ(before + 4, asked.size()) << "told, asked, told again, asked again";
        EXPECT_EQ(utf8ToCp1252(r.why), asked[before].text);
        EXPECT_EQ(utf8ToCp1252("\u00ab\u00a0" + notAProgram +
                               "\u00a0\u00bb n'a pas pu \u00eatre lanc\u00e9\u00a0: ce n'est pas un programme que "
                               "vous pouvez ex\u00e9cuter. Veuillez en choisir un autre."),
                  asked[before + 2].text);
        EXPECT_EQ(r.rememberedAfterGivingUp, remembered());
    }
    for (const scriptedAnswers::question& q : answers.questions())
        if (!q.file.title.empty()) {
            EXPECT_EQ(std::string(findTitle) + " / Programmes|*|Tous|*.*||", q.text + " / " + q.file.filter);
            EXPECT_TRUE(q.file.executables) << "the first filter lists what may run";
        }

    const std::string found = browserAt("trouv\xe9/lecteur de journal");
    configure(missing);
    answers.answer(messageAnswer::ok);
    answers.answerFile(found);
    EXPECT_TRUE(startLogBrowser());
    const std::string expected = "1\n" + journal.path() + "\n";
    EXPECT_EQ(expected, heard(expected));
    EXPECT_EQ(found, remembered()) << "the program found is remembered";
}

TEST_F(logBrowser, ASettingInDoubleQuotesNamesTheProgramWithin)
{
    const std::string program = browserAt("mon lecteur");
    configure("\"" + program + "\"");
    EXPECT_EQ(program, std::string(configuredLogBrowser().c_str()));
    EXPECT_TRUE(startLogBrowser());
    EXPECT_EQ("1\n\n", heard("1\n\n"));
    EXPECT_EQ("\"" + program + "\"", remembered()) << "the setting stays as it was written";
    configure("\"");
    EXPECT_EQ("\"", std::string(configuredLogBrowser().c_str())) << "a lone quote is a name";
    configure("");
    EXPECT_EQ("", std::string(configuredLogBrowser().c_str()));
    configure("\"C:\\Program Files\\MORVIK\\MORVIKLB.EXE\"");
    EXPECT_EQ("", std::string(configuredLogBrowser().c_str())) << "a Windows program cannot run here";
}

// Without a setting, the desktop's viewer of text files shows the journal, else a pager in a
// terminal; what they are is not stored.
TEST_F(logBrowser, WithoutASettingTheDesktopsViewerOrATerminalsPagerShowsTheJournal)
{
    plog::close();
    ASSERT_TRUE(plog::open(gfileName(journal.path().c_str())));
    const struct {
        const char* program;
        const char* arguments; // before the journal's path
    } rows[] = {
        {"xdg-open", ""},
        {"x-terminal-emulator", "-e\nsensible-pager\n"},
        {"xterm", "-e\nless\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.program);
        for (const auto& other : rows)
            std::filesystem::remove(bin() + "/" + other.program);
        browserAt(std::string("bin/") + r.program);
        const std::string arguments = r.arguments;
        const int count = 1 + static_cast<int>(std::count(arguments.begin(), arguments.end(), '\n'));
        const std::string expected = std::to_string(count) + "\n" + arguments + journal.path() + "\n";
        EXPECT_TRUE(startLogBrowser());
        EXPECT_EQ(expected, heard(expected));
        EXPECT_EQ("(none)", remembered());
    }
    EXPECT_TRUE(searches().empty());
}
