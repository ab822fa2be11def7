/*
 * Runs the commands that open, test and close a station on real files, with scripted answers in
 * place of message boxes and a recorder in place of the windows. A typical test opens Nord.stn,
 * queues the answers in the order the boxes will come, gives a command, then checks which station
 * is open, what was asked, which windows were called and what the journal says. The open station,
 * its path and the running tasks are global to the process, so the fixture closes them after each
 * test. Boxes and command outcomes are in Windows-1252 while the journal is in UTF-8, which is why
 * one sentence may be spelt two ways.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/gstationCommands.h"
#include "base/gregistryKey.h"
#include "base/gstationPath.h"
#include "definition/gstationBounds.h"
#include "definition/gstationState.h"
#include "platform/registry.h"
#include "platform/termination.h"
#include "platform/uithread.h"
#include "platform/textcodec.h"
#include "recordingWindows.h"
#include "screens/gscreen.h"
#include "screens/gscreenWindows.h"
#include "script/testTask.h"
#include "station/gstationSequence.h"
#include "support/scriptedAnswers.h"
#include "support/testJournal.h"
#include "support/unprivileged.h"
#include "support/waitUntil.h"
#include "ui/qt/window.h"
#include "ui/windows/mainFrame.h"

#include <csignal>
#include <sys/stat.h>

namespace {
// One block is enough for the file to define something; a file without any would bring a question
// of its own before it replaced an open station.
const char goodStation[] = "BISTATE_REG Pompe\nEND\n";

// A program that runs until it is forced to end, as one held inside a statement: the tell to
// end does not reach it.
class endlessTask : public sclThreadTask {
public:
    endlessTask(sclSource& program, std::atomic<int>& running) : sclThreadTask(program, nullptr, 0), running(running) {}
    // Looks at the force event alone: 1 once it is set, 0 when the timeout passes first, and the
    // program then goes on. If this also answered to the plain request to quit, the program would
    // end during the closing wait and the tests of the force question would have nothing left to
    // force.
    int isStopRequested(gtimeout timeout) override { return getForceEvent()->wait(timeout) ? 1 : 0; }
    void reportError(const sclError&, sclSource&) override {}
    // Serves as a sign of life: the count it raises tells startEndlessProgram that the task is
    // really running. The base call stays, so that the task's own accounting is done as for any
    // other program.
    void accountCpuTime() override
    {
        sclThreadTask::accountCpuTime();
        ++running;
    }

private:
    // Belongs to the fixture, which must outlive the task. The task's thread raises it while the
    // test's thread reads it, hence the atomic.
    std::atomic<int>& running;
};

class stationCommands : public ::testing::Test {
protected:
    // The members, env among them, are built before this body runs, so a registry left open by
    // what ran before is closed with the isolated environment already in place.
    stationCommands() { registryClose(); }
    // The body runs before the members are destroyed, so a station that closes here, or a task
    // that still runs, finds the windows, the answers and the run count in place. The tasks are
    // asked to quit before the station closes, and the registry is closed last, after what might
    // still use it.
    ~stationCommands() override
    {
        sclThreadTask::queryQuit(1);
        closeStation();
        registryClose();
    }

    // Gives back the path of the file written. Writing a name again replaces the file, which the
    // tests use to try several texts under one path and to damage a station's file while that
    // station is open.
    std::string station(const char* name, const char* text = goodStation) { return journal.folder().write(name, text); }
    int open(const std::string& path) { return commands.openStation(gfileName(path.c_str())); }
    // Tells whether the command was well formed, not whether it opened anything: a refused file or
    // a No from the operator still gives true. What became of the station is read from
    // lastOutcome, the journal or the station's path.
    bool shell(const std::string& text) { return commands.OnDDECommand(gstr(text.c_str())); }
    std::vector<std::string> journalLinesWith(const std::string& part)
    {
        std::vector<std::string> found;
        for (const std::string& line : journal.lines())
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }
    // Starts a program that only a forced end stops, as the open station's.
    void startEndlessProgram()
    {
        // The pointer is not kept: from here on the test reaches the task through the closing of
        // the station and the count of running tasks.
        sclThreadTask::start(new endlessTask(endless, endlessRuns));
        // Without this wait a test could close the station before the program runs, and no task
        // would outlive the closing window. A failed ASSERT leaves this helper alone, not the test
        // that called it.
        ASSERT_TRUE(waitUntil([&] { return endlessRuns > 0; }));
    }

    isolatedEnvironment env;
    testJournal journal;
    scriptedAnswers answers;
    recordingWindows windows;
    // Declared after windows, which it is given: members are built in this order and destroyed in
    // the reverse one, so commands goes first. Moving it above windows would hand it an object not
    // yet built.
    gstationCommands commands{windows};
    // N starts at 0 and grows by one each turn, so the condition N >= 0 holds from the start and
    // the loop does not end of itself. Boucle is the name the force question is expected to show.
    testProgram endless{"N = 0\nWHILE N >= 0 DO\nN = N + 1\nENDDO", "Boucle"};
    std::atomic<int> endlessRuns{0};
};

// The common start of the close questions, cut just before the station's name. The tests add the
// name and what follows it, which differs between closing the station and leaving the console.
const char closeQuestion[] = "Voulez-vous vraiment cesser de contr\xF4ler ";

// The refusal's box, in the system's code page, with what became of the running station.
std::string refusalBox(const std::string& file, const std::string& after)
{
    return "Le fichier " + file + " n'est pas un fichier de station M.O.R.V.I.K. valide.\n\n" + after;
}
// Ends the box when the file was refused before the close question, so that Nord.stn went on
// without a break. The sentence after it is for a file refused once Nord.stn had closed.
const char stationKept[] = "La station Nord.stn reste ouverte\xA0: sa surveillance continue.";
// The literal is cut after \xE9 because a hexadecimal escape takes in every hexadecimal digit that
// follows it, and the next letter, e, is one. The other split literals here are cut for the same
// reason.
const char stationReopened[] = "La station Nord.stn, ferm\xE9"
                               "e pour ouvrir ce fichier, a \xE9t\xE9 ouverte de nouveau "
                               "aussit\xF4t\xA0: sa surveillance continue.";

// Answers as the script says, and notes whether a station was supervised as each box showed.
class watchingAnswers : public scriptedAnswers {
public:
    messageAnswer show(const char* text, uint32_t style) override
    {
        // Noted before the scripted answer is given, so it is the state the operator would find
        // when the box appears, not the state once it is answered.
        supervisedAtBox.push_back(gstationIsOpen.load() != 0);
        return scriptedAnswers::show(text, style);
    }
    // One entry a box, in the order they showed. Where the station had to close for the file, the
    // first entry belongs to the close question and the last to the refusal.
    std::vector<bool> supervisedAtBox;
};

// A termination signal comes while a box shows, which the console's end then closes.
class signalledDuringBox : public scriptedAnswers {
public:
    // The signal is raised before the answer is given, so the No that follows stands for a box
    // closed by the console's end. Termination signals must be watched by then: left to its
    // default action, SIGTERM would end the test process.
    messageAnswer show(const char* text, uint32_t style) override
    {
        ::raise(SIGTERM);
        return scriptedAnswers::show(text, style);
    }
};
}

// Tries the parser alone, so the paths need not exist. The word must be open or test in small
// letters, directly followed by a parenthesis and a quote, and the path must hold something and
// have its closing quote. The end of the command is looser: [open("/st/a.stn" is taken although
// its last two characters are missing.
TEST(parseShellCommand, TakesOnlyTheTwoCommandsAsTheShellWritesThem)
{
    struct shellCase {
        const char* text;
        bool accepted;
        // The mode and the path are compared for accepted commands alone; the refused rows leave
        // them at their empty values, which say nothing of what is expected.
        gshellCommand::kind mode;
        const char* path;
    };
    const shellCase cases[] = {
        {"[open(\"/st/Nord.stn\")]", true, gshellCommand::open, "/st/Nord.stn"},
        {"[test(\"/st/Sud avec espaces.stn\")]", true, gshellCommand::test, "/st/Sud avec espaces.stn"},
        {"[open(\"/st/a.stn\"", true, gshellCommand::open, "/st/a.stn"}, // what follows the quote is not read
        {"[OPEN(\"/st/a.stn\")]", false, {}, ""},
        {"[Test(\"/st/a.stn\")]", false, {}, ""},
        {"[open(/st/a.stn)]", false, {}, ""},
        {"[open(\"/st/a.stn)]", false, {}, ""}, // no closing quote
        {"[open(\"\")]", false, {}, ""},        // no path
        {"[open(\"", false, {}, ""},
        {"[close(\"/st/a.stn\")]", false, {}, ""},
        {"", false, {}, ""},
    };
    for (const shellCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<gshellCommand> command = parseShellCommand(gstr(c.text));
        // An ASSERT, because a command wrongly refused holds no mode or path to compare.
        ASSERT_EQ(c.accepted, command.has_value());
        if (command) {
            EXPECT_EQ(c.mode, command->mode);
            EXPECT_STREQ(c.path, command->path.c_str());
        }
    }
}

TEST_F(stationCommands, OpensAStationWhileTheLoadingWindowShowsAndRemembersIt)
{
    std::string path = station("Nord.stn");
    ASSERT_EQ(gstationCommands::opened, open(path));
    EXPECT_EQ(1, gstationIsOpen.load());
    // The order counts: the title and the network window are brought up to date while the loading
    // window still shows, and it closes last.
    std::vector<std::string> expected = {"showLoadingWindow", "updateTitle", "refreshNetworkWindow", "loadingWindowClosed"};
    EXPECT_EQ(expected, windows.calls);
    ASSERT_EQ(1u, commands.recentStations().size());
    EXPECT_STREQ(path.c_str(), commands.recentStations()[0].c_str());
    // With no station open there is nothing to close, so a first opening must not ask anything.
    EXPECT_TRUE(answers.questions().empty());
}

TEST_F(stationCommands, ARelativePathIsOpenedAndRememberedWhole)
{
    std::string path = station("Nord.stn");
    auto cwd = std::filesystem::current_path();
    // The current folder belongs to the whole process. It is changed for this one call and put
    // back before the first ASSERT, which could otherwise leave the test and let the later ones
    // run from a folder that is soon removed.
    std::filesystem::current_path(journal.folder().path());
    // Nothing here creates sub, so the path has to be reduced by its text, from ./sub/../Nord.stn
    // to Nord.stn in the current folder. Left as it is, the system would look for sub and find
    // nothing.
    int result = open("./sub/../Nord.stn");
    std::filesystem::current_path(cwd);
    ASSERT_EQ(gstationCommands::opened, result);
    EXPECT_STREQ(path.c_str(), commands.recentStations()[0].c_str());
    EXPECT_STREQ(path.c_str(), gstationPath::get().c_str());
}

TEST_F(stationCommands, OpeningOverAnOpenStationAsksFirst)
{
    ASSERT_EQ(gstationCommands::opened, open(station("Nord.stn")));
    std::string sud = station("Sud.stn");

    answers.answer(messageAnswer::no);
    // keptOpen is told apart from notOpened: the operator chose to keep the station, and the file
    // itself was not refused.
    EXPECT_EQ(gstationCommands::keptOpen, open(sud));
    EXPECT_EQ(1, gstationIsOpen.load());
    EXPECT_STREQ("Nord.stn", gstationPath::fileName().c_str());
    auto asked = answers.questions();
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(std::string(closeQuestion) + "Nord.stn\xa0?", asked[0].text);

    answers.answer(messageAnswer::yes);
    EXPECT_EQ(gstationCommands::opened, open(sud));
    EXPECT_STREQ("Sud.stn", gstationPath::fileName().c_str());
    // One closing line for two attempts: the one answered No did not close the station and open it
    // again behind the operator's back.
    EXPECT_EQ(1u, journalLinesWith("Op\xC3\xA9rations termin\xC3\xA9"
                                   "es, station ferm\xC3\xA9"
                                   "e")
                      .size());
}

// The close question of a shell's [open] that a termination signal ended was answered by
// nobody: the journal says what ended it, not that the operator kept the station.
TEST_F(stationCommands, AQuestionThatATerminationSignalEndedIsNotTheOperatorsChoice)
{
    ASSERT_EQ(gstationCommands::opened, open(station("Nord.stn")));
    const std::string sud = station("Sud.stn");
    // The handler has nothing to do. What the test needs is the watching itself, which keeps
    // SIGTERM from ending the process and lets the command learn that a signal came during its
    // question.
    ASSERT_TRUE(watchTerminationSignals([](int) {}));
    {
        // While it lives it takes the boxes in place of the fixture's answers, as the count of its
        // questions shows. The scope ends it before the second half, where the fixture's answers
        // serve again.
        signalledDuringBox signalled;
        // The same No is given in both halves of the test. The signal alone makes the difference
        // between an interrupted question and a choice of the operator.
        signalled.answer(messageAnswer::no);
        EXPECT_TRUE(shell("[open(\"" + sud + "\")]"));
        EXPECT_EQ(1u, signalled.questions().size());
    }
    stopWatchingTerminationSignals();
    EXPECT_STREQ("Nord.stn", gstationPath::fileName().c_str());
    const std::string said = "Fichier de station " + sud +
                             " non ouvert\u00a0: un signal d'arrêt de la console a interrompu la question\u00a0; la station "
                             "Nord.stn reste ouverte jusqu'à l'arrêt";
    // One sentence serves twice: the asker gets it as the outcome in Windows-1252, converted here,
    // and the journal holds it in UTF-8.
    EXPECT_EQ(said, cp1252ToUtf8(commands.lastOutcome().c_str()));
    EXPECT_EQ(1u, journalLinesWith(said).size());
    EXPECT_TRUE(journalLinesWith("comme l'opérateur l'a voulu").empty());

    // Once the watching ended, a No is the operator's again.
    answers.answer(messageAnswer::no);
    EXPECT_TRUE(shell("[open(\"" + sud + "\")]"));
    EXPECT_EQ(1u, journalLinesWith("comme l'opérateur l'a voulu").size());
}

// A file that is no station is refused before the running one closes; one whose fault only
// the whole read finds closes it, and the running one then comes back.
TEST_F(stationCommands, AFileThatIsNoStationLeavesTheRunningOneAsItWas)
{
    const std::string nord = station("Nord.stn");
    ASSERT_EQ(gstationCommands::opened, open(nord));
    // The rows split on when the fault comes out. Unknown block words, bad or absent names, lines
    // that are no keyword and blocks left open are found while Nord.stn still runs. A keyword that
    // its object does not take, or a value it refuses, comes out after the close question, once
    // Nord.stn has closed. A new kind of fault needs refusedFirst set by that rule, as it decides
    // how many answers are queued below.
    const struct {
        const char* what;
        std::string text;
        bool refusedFirst; // before the close question
        const char* journaled;
    } rows[] = {
        {"a README", "# MORVIK\n\nMORVIK is an operator console.\n", true, "ligne 3\u00a0: mot de bloc inconnu"},
        {"a program",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0\x03\0>\0",
                     14),
         true, "ligne 1\u00a0: mot de bloc inconnu"},
        {"an unknown block word", "# Nord\nSTATION Nord\nEND\n", true, "ligne 2\u00a0: mot de bloc inconnu"},
        {"two names", "SCREEN a, b\nEND\n", true, "ligne 1\u00a0: nom d'objet vide ou invalide («\u00a0a, b\u00a0»)"},
        {"a head line without a name", "SCREEN   \nEND\n", true, "ligne 1\u00a0: bloc sans nom"},
        {"a line that is no keyword in a block", "SCREEN A\n  TITLE T\n  Bonjour\nEND\n", true, "ligne 3\u00a0: mot-clé inconnu"},
        {"a copy cut in the middle of a block",
         std::string(goodStation) + "SCREEN Vue\n  TITLE \"Vue\"\n  BOUNDS 0,0,9,9\n  TEXT\n    BOUNDS 0,0,9,9\n\n", true,
         "ligne 7\u00a0: bloc incomplet\u00a0: le fichier se termine avant son END"},
        {"a keyword the object does not take", "SCREEN A\n  FACTOR 1\nEND\n", false, "ligne 2\u00a0: mot-clé inconnu"},
        {"a refused value", "PROGRAM P\n  EXEC_AT_STARTUP PEUT-ETRE\nEND\n", false, "ligne 2\u00a0: valeur refusée"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string bad = station("Faux.md", r.text.c_str());
        // A new one for each row, so its questions and its notes start empty and the first box of
        // the row is at index 0.
        watchingAnswers watching;
        // The answers are used in the order they are queued. A Yes queued for a row without a
        // close question would go to the refusal box and leave the OK unused.
        if (!r.refusedFirst)
            watching.answer(messageAnswer::yes); // the close question
        watching.answer(messageAnswer::ok);      // the refusal
        // Drops the calls of the earlier openings, so that an empty list below means that this
        // file alone made no window move.
        windows.forget();
        EXPECT_EQ(gstationCommands::notOpened, open(bad));
        EXPECT_EQ(1, gstationIsOpen.load()) << "a station is supervised";
        EXPECT_STREQ("Nord.stn", gstationPath::fileName().c_str());
        const auto questions = watching.questions();
        // An ASSERT, because the lines below read the last question and the last note, which do
        // not exist when no box showed.
        ASSERT_EQ(r.refusedFirst ? 1u : 2u, questions.size());
        EXPECT_EQ(refusalBox(bad, r.refusedFirst ? stationKept : stationReopened), questions.back().text);
        // Supervision never waits for the refusal to be read: the station that had to close for
        // the file is back before its box shows.
        EXPECT_TRUE(watching.supervisedAtBox.back());
        // The rows share the path of Faux.md, so the lines of the earlier rows match as well; the
        // last one belongs to this row.
        const std::vector<std::string> refused = journalLinesWith("Fichier de station " + bad + " refus");
        ASSERT_FALSE(refused.empty());
        EXPECT_NE(std::string::npos, refused.back().find(r.journaled)) << refused.back();
        if (r.refusedFirst) {
            EXPECT_EQ(std::vector<std::string>{}, windows.calls) << "nothing closed, nothing read";
        }
    }
    // Two rows have refusedFirst false and so closed Nord.stn. Each brought it back, which makes 2
    // returns here and 1 + 2 = 3 openings on the next line.
    EXPECT_EQ(2u, journalLinesWith("la station " + nord + " est ouverte de nouveau").size());
    EXPECT_EQ(3u, journalLinesWith("Fichier de station " + nord + " ouvert").size()) << "at first, then twice again";
    // Three openings of Nord.stn leave one entry, and the refused Faux.md leaves none: a file
    // joins the list by opening, not by being tried.
    EXPECT_EQ(std::vector<std::string>{nord}, [&] {
        std::vector<std::string> out;
        for (const gstr& p : commands.recentStations())
            out.emplace_back(p.c_str());
        return out;
    }()) << "only the station that opened";

    // The shell's commands take the same road, but are answered where they came from, with no
    // box that would hold the socket until someone closes it; a dropped file is the operator's.
    const std::string readme = station("LISEZMOI.md", "# Lisez-moi\nCeci n'est pas une station.\n");
    for (const std::string& command : {"[open(\"" + readme + "\")]", "[test(\"" + readme + "\")]"}) {
        // Taken anew for each command: the check is that the count does not move, whatever was
        // asked earlier in the test.
        const size_t asked = answers.questions().size();
        EXPECT_TRUE(shell(command));
        EXPECT_EQ(1, gstationIsOpen.load()) << command;
        EXPECT_EQ(asked, answers.questions().size()) << command;
        // The socket's answer joins in one line what the box gives in two paragraphs: why the file
        // was refused, with the line and the word, then what became of the running station.
        EXPECT_EQ(
            utf8ToCp1252("Fichier de station " + readme +
                         " refusé, ligne 2\u00a0: mot de bloc inconnu en tête de bloc («\u00a0Ceci\u00a0»)\u00a0; La station "
                         "Nord.stn reste ouverte\u00a0: sa surveillance continue."),
            commands.lastOutcome().c_str());
    }
    answers.answer(messageAnswer::ok);
    // The same README through the main frame's hook does show a box, for which the OK above is
    // queued, and the caller gets the same notOpened as from openStation.
    EXPECT_EQ(gstationCommands::notOpened, commands.frameHooks().openStationFile(gstr(readme.c_str())));
    EXPECT_EQ(1, gstationIsOpen.load());
    EXPECT_STREQ("Nord.stn", gstationPath::fileName().c_str());
}

// A file past the bound on its size is refused from its size alone, before anything closes.
TEST_F(stationCommands, AFilePastTheSizeBoundLeavesTheRunningStationAsItWas)
{
    const std::string nord = station("Nord.stn");
    ASSERT_EQ(gstationCommands::opened, open(nord));
    const std::string big = station("Grand.stn", "");
    // Lengthens the empty file without writing its content, so the test needs no 64 MB of text.
    // One byte past the bound is the smallest size to refuse: the message gives the bound as
    // 67108864 bytes, and the file has 67108865.
    std::filesystem::resize_file(big, stationBounds::defaultFileBytes + 1);
    answers.answer(messageAnswer::ok);
    windows.forget();
    EXPECT_EQ(gstationCommands::notOpened, open(big));
    EXPECT_EQ(1, gstationIsOpen.load());
    EXPECT_STREQ("Nord.stn", gstationPath::fileName().c_str());
    EXPECT_EQ(std::vector<std::string>{}, windows.calls) << "nothing closed, nothing read";
    ASSERT_FALSE(answers.questions().empty());
    // The box gives the reason after a colon, unlike the one for a file whose content is wrong,
    // which leaves the reason to the journal.
    EXPECT_EQ("Le fichier " + big +
                  " n'est pas un fichier de station M.O.R.V.I.K. valide\xA0: fichier trop grand (au plus "
                  "67108864 octets).\n\n" +
                  stationKept,
              answers.questions().back().text);
    const std::vector<std::string> refused = journalLinesWith("Fichier de station " + big + " refus");
    ASSERT_EQ(1u, refused.size());
    // The + 3 steps over the separator between the head of the journal line and its message, so
    // that the message is compared whole, with nothing allowed after it.
    EXPECT_EQ("Fichier de station " + big + " refusé\u00a0: fichier trop grand (au plus 67108864 octets)",
              refused.back().substr(refused.back().find(" - ") + 3));
}

// A path that names no file (a folder, a device, a named pipe), or a file whose read fails, is
// refused for what it is, with its reason in the box and the journal, before anything closes;
// with no station running too.
TEST_F(stationCommands, APathThatNamesNoFileIsRefusedWithWhyAndTheStationStays)
{
    const std::string pipe = journal.folder().file("tube.stn");
    // Nothing writes to this pipe. A plain open for reading would wait for a writer and hold the
    // console, so the path has to be recognised as a pipe before any such wait.
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    const std::string folder = journal.folder().file("Stations");
    std::filesystem::create_directory(folder);
    // /proc/self/mem can be opened, but a read at its start fails with an input-output error, as
    // nothing is mapped at address 0. That gives a failed read without a faulty disk.
    const struct {
        const char* what;
        std::string path;
        const char* why; // UTF-8
    } rows[] = {
        {"a folder", folder, "c'est un dossier, pas un fichier"},
        {"a device", "/dev/null", "c'est un périphérique, pas un fichier"},
        {"a named pipe", pipe, "c'est un tube nommé, pas un fichier"},
        {"a file whose read fails", "/proc/self/mem", "la lecture du fichier a échoué\u00a0: erreur d'entrée-sortie"},
    };
    // The pass without a station comes first, because the other one opens Nord.stn and leaves it
    // open for its four rows. In the other order the rows meant to run without a station would
    // find one.
    for (bool running : {false, true}) {
        if (running) {
            ASSERT_EQ(gstationCommands::opened, open(station("Nord.stn")));
        }
        for (const auto& r : rows) {
            SCOPED_TRACE(std::string(r.what) + (running ? ", a station running" : ""));
            // One answer for one box. The Retry/Cancel question that a file which cannot be opened
            // brings would need a second.
            answers.answer(messageAnswer::ok);
            const size_t asked = answers.questions().size();
            windows.forget();
            EXPECT_EQ(gstationCommands::notOpened, open(r.path));
            EXPECT_EQ(running ? 1 : 0, gstationIsOpen.load());
            if (running) {
                EXPECT_STREQ("Nord.stn", gstationPath::fileName().c_str());
                EXPECT_EQ(std::vector<std::string>{}, windows.calls) << "nothing closed, nothing read";
            }
            const auto questions = answers.questions();
            ASSERT_EQ(asked + 1, questions.size()) << "one box, no Retry/Cancel question";
            // The sentence on the kept station, with the blank line before it, is expected while a
            // station runs; without one the box ends at the reason's full stop.
            EXPECT_EQ("Le fichier " + r.path + " n'est pas un fichier de station M.O.R.V.I.K. valide\xA0: " +
                          utf8ToCp1252(r.why) + "." + (running ? std::string("\n\n") + stationKept : std::string()),
                      questions.back().text);
            const std::vector<std::string> refused = journalLinesWith("Fichier de station " + r.path + " refus");
            ASSERT_FALSE(refused.empty());
            EXPECT_EQ("Fichier de station " + r.path + " refusé\u00a0: " + r.why,
                      refused.back().substr(refused.back().find(" - ") + 3));
        }
    }
    EXPECT_TRUE(commands.recentStations().size() == 1) << "only the station that opened";
}

TEST_F(stationCommands, AStationThatCannotComeBackIsSaidToBeLost)
{
    const std::string nord = station("Nord.stn");
    // This file is both the one that runs and the one opened again below. The damage done to it
    // next is a refused value, a fault that shows after the close question, so the station closes
    // before the fault is known.
    ASSERT_EQ(gstationCommands::opened, open(nord));
    // Its own file was damaged meanwhile: it closes for the file, which then fails whole.
    station("Nord.stn", "PROGRAM P\n  EXEC_AT_STARTUP PEUT-ETRE\nEND\n");
    answers.answer(messageAnswer::yes); // the close question
    answers.answer(messageAnswer::ok);  // the refusal
    // Opening the station already open goes through the close question like any other file. The
    // read then fails, and the way back goes through the same damaged file and fails too, so
    // nothing is open at the end.
    EXPECT_EQ(gstationCommands::notOpened, open(nord));
    EXPECT_EQ(0, gstationIsOpen.load());
    EXPECT_EQ(refusalBox(nord, "La station Nord.stn n'a pas pu \xEAtre ouverte de nouveau\xA0: aucune station n'est "
                               "surveill\xE9"
                               "e."),
              answers.questions().back().text);
}

// Opening a file that defines nothing would leave nothing supervised: the operator is asked
// first, No (and Escape, which answers No) keeps the running station, and Yes is the close's
// only question.
TEST_F(stationCommands, AFileThatDefinesNothingReplacesTheStationOnlyWhenTheOperatorSaysSo)
{
    const std::string nord = station("Nord.stn");
    // The second row holds END inside a comment: it must count neither as a block nor as a stray
    // word, or the file would be refused instead of leading to the question.
    const struct {
        const char* what;
        const char* text;
    } rows[] = {{"an empty file", ""}, {"only comments and blanks", "# Rien encore\n\n   \n# END\n"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Brings each row to the same start. The first row opens Nord.stn with no question; the
        // second finds Vide.stn open from the row before and needs a Yes to leave it. This comes
        // before the count of questions is taken, so that Yes does not enter the sums below.
        if (!gstationIsOpen || !(gstationPath::get() == gstr(nord.c_str()))) {
            if (gstationIsOpen)
                answers.answer(messageAnswer::yes);
            ASSERT_EQ(gstationCommands::opened, open(nord));
        }
        const std::string empty = station("Vide.stn", r.text);
        const std::string question = "Le fichier " + empty +
                                     " ne d\xE9"
                                     "finit rien \xE0 surveiller\xA0: il ne contient "
                                     "aucun bloc.\n\nL'ouvrir fermerait la station Nord.stn, et plus rien ne serait "
                                     "surveill\xE9. Voulez-vous quand m\xEAme fermer Nord.stn et ouvrir ce fichier\xA0?";
        const size_t asked = answers.questions().size();
        windows.forget();
        answers.answer(messageAnswer::no);
        EXPECT_EQ(gstationCommands::keptOpen, open(empty));
        EXPECT_STREQ("Nord.stn", gstationPath::fileName().c_str());
        // The question comes before anything closes, so a No must leave no trace in the windows,
        // not even a closing dialog.
        EXPECT_EQ(std::vector<std::string>{}, windows.calls) << "nothing closed, nothing read";
        auto questions = answers.questions();
        ASSERT_EQ(asked + 1, questions.size());
        EXPECT_EQ(question, questions.back().text);
        // No is the default button here, so Enter pressed in haste keeps the station. The ordinary
        // close question has the same style without that default.
        EXPECT_EQ(messageStyle::yesNo | messageStyle::iconExclamation | messageStyle::defaultButton2, questions.back().style);

        answers.answer(messageAnswer::yes);
        EXPECT_EQ(gstationCommands::opened, open(empty));
        EXPECT_STREQ("Vide.stn", gstationPath::fileName().c_str());
        // One question for the No and one for the Yes make 2. A third would mean that the close
        // asked again for what the operator had just agreed to.
        EXPECT_EQ(asked + 2, answers.questions().size()) << "no close question after the Yes";
    }
    // The shell's test command closes without asking anything, this question included.
    answers.answer(messageAnswer::yes);
    // Vide.stn defines nothing but is open all the same, so leaving it brings the ordinary close
    // question, for which the Yes above is queued.
    ASSERT_EQ(gstationCommands::opened, open(nord));
    const size_t asked = answers.questions().size();
    EXPECT_TRUE(shell("[test(\"" + station("Vide.stn", "") + "\")]"));
    EXPECT_STREQ("Vide.stn", gstationPath::fileName().c_str());
    EXPECT_EQ(asked, answers.questions().size());
}

// No station runs in this test, so there is no close question, and the box ends without a word on
// a station kept or reopened. That leaves one OK to queue for each file, whichever stage of the
// reading finds the fault.
TEST_F(stationCommands, ARefusedFileIsJournaledWithWhyWhereAndOnWhatAndStillShown)
{
    // "^P" stands for the file's path; journal lines are UTF-8.
    struct refusal {
        const char* what;
        std::string text;
        std::string journaled;
    };
    const refusal rows[] = {
        {"unknown block word", "# Nord\nSTATION Nord\nEND\n",
         "Fichier de station ^P refusé, ligne 2\u00a0: mot de bloc inconnu en tête de bloc («\u00a0STATION\u00a0»)"},
        {"keyword the object does not take", "SCREEN A\n  FACTOR 1\nEND\n",
         "Fichier de station ^P refusé, ligne 2\u00a0: mot-clé inconnu ou mal placé («\u00a0FACTOR\u00a0»)"},
        {"two names", "SCREEN a, b\nEND\n",
         "Fichier de station ^P refusé, ligne 1\u00a0: nom d'objet vide ou invalide («\u00a0a, b\u00a0»)"},
        {"refused value", "PROGRAM P\n  EXEC_AT_STARTUP PEUT-ETRE\nEND\n",
         "Fichier de station ^P refusé, ligne 2\u00a0: valeur refusée («\u00a0EXEC_AT_STARTUP\u00a0»)"},
        {"head line without a name", "SCREEN   \nEND\n",
         "Fichier de station ^P refusé, ligne 1\u00a0: bloc sans nom («\u00a0SCREEN\u00a0»)"},
        {"value needed, none given", "PROGRAM P\n  EXEC_AT_STARTUP\nEND\n",
         "Fichier de station ^P refusé, ligne 2\u00a0: valeur manquante («\u00a0EXEC_AT_STARTUP\u00a0»)"},
        {"file ends inside a block: its head line", "\nSCREEN \"Vue 1\"\n  TITLE T\n",
         "Fichier de station ^P refusé, ligne 2\u00a0: bloc incomplet\u00a0: le fichier se termine avant son END («\u00a0Vue "
         "1\u00a0»)"},
        {"second block of one object", "ANALOG_REG R\nEND\nBISTATE_REG R\nEND\n",
         "Fichier de station ^P refusé, ligne 3\u00a0: objet déjà défini par un autre bloc («\u00a0R\u00a0»)"},
        {"END while something required is missing", "PORT L\n  DEVICE_PATH \"/dev/null\"\nEND\n",
         "Fichier de station ^P refusé, ligne 3\u00a0: bloc incomplet\u00a0: un élément obligatoire manque avant END "
         "(«\u00a0L\u00a0»)"},
        {"keyword given twice", "SCREEN A\n  TITLE T\n  TITLE U\nEND\n",
         "Fichier de station ^P refusé, ligne 3\u00a0: mot-clé donné deux fois dans le même objet («\u00a0TITLE\u00a0»)"},
        {"port whose driver is never given: checked after the last block",
         "PORT L\n  DEVICE_PATH \"/dev/null\"\n  SETTINGS 9600,8,NONE,1\n  LINE_TERM CR\n  DEVICE POMPE\n  END\n"
         "  POLLING_SEQUENCE\n    POLL POMPE, ETAT\n  END\nEND\n",
         "Fichier de station ^P refusé\u00a0: un port série ne peut pas préparer ses appareils"},
        {"a whole line as a name is cut short", "SCREEN " + std::string(200, 'x') + ", y\nEND\n",
         "Fichier de station ^P refusé, ligne 1\u00a0: nom d'objet vide ou invalide («\u00a0" + std::string(120, 'x') +
             "…\u00a0»)"},
    };
    for (const refusal& r : rows) {
        SCOPED_TRACE(r.what);
        std::string path = station("Faux.stn", r.text.c_str());
        answers.answer(messageAnswer::ok);
        EXPECT_EQ(gstationCommands::notOpened, open(path));
        EXPECT_EQ(0, gstationIsOpen.load());
        auto asked = answers.questions();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ("Le fichier " + path + " n'est pas un fichier de station M.O.R.V.I.K. valide.", asked.back().text);

        std::vector<std::string> refused = journalLinesWith("Fichier de station " + path + " refus");
        ASSERT_FALSE(refused.empty());
        std::string expected = r.journaled;
        // Each row must hold the mark: without it find gives npos, and replace throws instead of
        // failing the comparison. The 2 is the length of the mark.
        expected.replace(expected.find("^P"), 2, path);
        EXPECT_EQ("R", refused.back().substr(0, 1)); // red, as a failure
        EXPECT_EQ(expected, refused.back().substr(refused.back().find(" - ") + 3));
    }
    // The search in the loop takes the last line for the path and would not see a refusal written
    // twice. The total over the whole journal, 12 for the 12 rows, does.
    EXPECT_EQ(std::size(rows), journalLinesWith(" refus").size()); // once per refusal
}

// A file that does not open is journaled with its path and the system's reason, whoever asked.
// The operator at the console is asked to retry, then told; a start from the command line and a
// request of the command socket ask nobody, and the journal's line is what they are answered.
TEST_F(stationCommands, AFileThatCannotBeReadIsJournaledWithWhyAndOpensNothing)
{
    using who = gstationCommands::requester;
    // Nothing creates this file, so the link made to it below leads nowhere. The journal then has
    // to name the missing target, as the link itself is there for the operator to see. The other
    // link points to itself, and following it ends with the system's own error.
    const std::string gone = journal.folder().file("Parti.stn");
    const std::string dangling = journal.folder().file("Lien.stn");
    const std::string loop = journal.folder().file("Boucle.stn");
    std::filesystem::create_symlink(gone, dangling);
    std::filesystem::create_symlink(loop, loop);
    struct unreadable {
        const char* what;
        std::string path;
        std::string reason; // UTF-8
    };
    const unreadable rows[] = {
        {"a path that names nothing", journal.folder().file("Absent.stn"), "fichier ou dossier introuvable"},
        {"a link that leads nowhere", dangling, "lien symbolique vers " + gone + ", qui n'existe pas"},
        {"a link to itself", loop, "trop de niveaux de liens symboliques"},
    };
    for (const unreadable& r : rows) {
        // The reason must be the same whoever asks; what changes is the boxes. Three paths and
        // three askers make nine tries, all with no station open.
        for (who asking : {who::operatorAtConsole, who::commandLine, who::commandSocket}) {
            SCOPED_TRACE(std::string(r.what) + ", asked by " + std::to_string(static_cast<int>(asking)));
            const size_t asked = answers.questions().size();
            if (asking == who::operatorAtConsole) {
                // Cancel answers the box that offers to try the file again, and the OK answers the
                // message that ends the attempt. For the other two askers nothing is queued, since
                // no box may show.
                answers.answer(messageAnswer::cancel); // the file's own Retry/Cancel box
                answers.answer(messageAnswer::ok);
            }
            EXPECT_EQ(gstationCommands::notOpened,
                      commands.openStation(gfileName(r.path.c_str()), gstationCommands::closing::ask, asking));
            EXPECT_EQ(0, gstationIsOpen.load());
            const std::vector<scriptedAnswers::question> questions = answers.questions();
            if (asking == who::operatorAtConsole) {
                ASSERT_EQ(asked + 2, questions.size());
                EXPECT_EQ("Le fichier de station " + r.path +
                              " est introuvable ou illisible\xa0: aucune station n'a \xE9t\xE9 ouverte.",
                          questions.back().text);
            } else {
                EXPECT_EQ(asked, questions.size()) << "no box";
            }
            const std::string line = "Fichier de station " + r.path + " refusé\u00a0: " + r.reason;
            // The last message of the journal, not just one among them: the refusal is the final
            // word on the attempt, with no second line for the same failure.
            EXPECT_EQ("R " + line, journal.messages().back());
            EXPECT_EQ(utf8ToCp1252(line), commands.lastOutcome().c_str());
        }
    }
    EXPECT_TRUE(commands.recentStations().empty());

    // A file its user may not read: the super-user reads any, so an ordinary user tries.
    const std::string closed = station("Ferme.stn");
    ASSERT_EQ(0, chmod(closed.c_str(), 0));
    EXPECT_TRUE(runAsUnprivileged(
        [&] {
            // Asked as from the command line, so that no box shows and no answer has to be queued
            // for this attempt.
            EXPECT_EQ(gstationCommands::notOpened,
                      commands.openStation(gfileName(closed.c_str()), gstationCommands::closing::ask, who::commandLine));
            EXPECT_EQ(utf8ToCp1252("Fichier de station " + closed + " refusé\u00a0: permission refusée"),
                      commands.lastOutcome().c_str());
        },
        {journal.folder().path()}));
}

TEST_F(stationCommands, KeepsTheFourMostRecentStationsAndForgetsOneThatFails)
{
    std::vector<std::string> paths;
    for (const char* name : {"A.stn", "B.stn", "C.stn", "D.stn", "E.stn"}) {
        paths.push_back(station(name));
        // The first file finds nothing open and asks nothing; an answer queued for it would stay
        // and be taken by a later box.
        if (gstationIsOpen)
            answers.answer(messageAnswer::yes); // closes the one before
        ASSERT_EQ(gstationCommands::opened, open(paths.back()));
    }
    answers.answer(messageAnswer::yes);
    ASSERT_EQ(gstationCommands::opened, open(paths[2])); // C again goes to the top
    auto names = [](const std::vector<gstr>& list) {
        std::vector<std::string> out;
        for (const gstr& p : list)
            out.push_back(std::filesystem::path(p.c_str()).filename().string());
        return out;
    };
    // After A to E the list reads E, D, C, B: it holds four, so A has dropped out. Opening C again
    // moves it instead of adding it, which gives C, E, D, B.
    std::vector<std::string> expected = {"C.stn", "E.stn", "D.stn", "B.stn"};
    EXPECT_EQ(expected, names(commands.recentStations()));

    // A second object shares no list with the first, so what it loads was saved by the openings
    // themselves, with no closing step needed.
    gstationCommands reloaded(windows);
    reloaded.loadRecentStations();
    EXPECT_EQ(expected, names(reloaded.recentStations()));

    // D's file goes away; choosing it fails before C closes, and drops D from the list.
    std::filesystem::remove(paths[3]);
    answers.answer(messageAnswer::cancel); // D's Retry/Cancel box
    answers.answer(messageAnswer::ok);     // the message
    // The index counts from 0 in C, E, D, B, so 2 is D. The two answers above are both for the
    // missing file: a close question for C would take one of them and upset the sequence.
    commands.OnOpenRecentStation(2);
    expected = {"C.stn", "E.stn", "B.stn"};
    EXPECT_EQ(expected, names(commands.recentStations()));
    EXPECT_EQ(1, gstationIsOpen.load());
    EXPECT_STREQ("C.stn", gstationPath::fileName().c_str()) << "C still supervised";
}

TEST_F(stationCommands, ShellCommandsFollowTheirTable)
{
    std::string nord = station("Nord.stn");
    std::string sud = station("Sud.stn");
    ASSERT_EQ(gstationCommands::opened, open(nord));

    // Refused commands change nothing.
    for (const char* refused : {"[OPEN(\"x\")]", "[open(\"x)]", "[open(\"\")]"})
        EXPECT_FALSE(shell(refused)) << refused;
    EXPECT_TRUE(answers.questions().empty());
    EXPECT_STREQ("Nord.stn", gstationPath::fileName().c_str());

    // open asks; a refusal is still an accepted command.
    answers.answer(messageAnswer::no);
    // True although the operator said No: the result speaks of the command's form, and the
    // station's name on the next line shows that nothing changed.
    EXPECT_TRUE(shell("[open(\"" + sud + "\")]"));
    EXPECT_STREQ("Nord.stn", gstationPath::fileName().c_str());
    answers.answer(messageAnswer::yes);
    EXPECT_TRUE(shell("[open(\"" + sud + "\")]"));
    EXPECT_STREQ("Sud.stn", gstationPath::fileName().c_str());
    EXPECT_EQ(2u, answers.questions().size());

    // test asks nothing.
    windows.forget();
    EXPECT_TRUE(shell("[test(\"" + nord + "\")]"));
    EXPECT_STREQ("Nord.stn", gstationPath::fileName().c_str());
    // Still the 2 of the two open commands above, so the test command replaced a running station
    // without adding a question.
    EXPECT_EQ(2u, answers.questions().size());
    // The test command leaves out the question, not the close: Sud.stn still goes through the
    // closing dialog, and before any other window call.
    EXPECT_EQ("runClosingDialog", windows.calls.front());

    // Without a station neither asks.
    closeStation();
    EXPECT_TRUE(shell("[open(\"" + sud + "\")]"));
    EXPECT_EQ(1, gstationIsOpen.load());
    EXPECT_EQ(2u, answers.questions().size());
}

TEST_F(stationCommands, TheCloseQuestionsAreAnsweredYesOrNo)
{
    // Each asks whether the operator really means it: Oui closes, Non keeps the station.
    static const struct {
        const char* what;
        int quit;
        bool opening; // the question before another station opens
        const char* text;
    } rows[] = {
        {"closing", 0, false, "Nord.stn\xa0?"},
        {"leaving", 1, false, "Nord.stn et quitter M.O.R.V.I.K.\xa0?"},
        {"opening another station", 0, true, "Nord.stn\xa0?"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(gstationCommands::opened, open(station("Nord.stn")));
        const size_t before = answers.questions().size();
        // Brings the two roads to one answer: true when Nord.stn gave way, either to Sud.stn or to
        // nothing.
        auto ask = [&] {
            return row.opening ? open(station("Sud.stn")) == gstationCommands::opened
                               : commands.confirmAndCloseStation(row.quit) != 0;
        };
        answers.answer(messageAnswer::no);
        EXPECT_FALSE(ask());
        EXPECT_STREQ("Nord.stn", gstationPath::fileName().c_str());
        answers.answer(messageAnswer::yes);
        EXPECT_TRUE(ask());
        EXPECT_EQ(row.opening ? 1 : 0, gstationIsOpen.load());
        const auto asked = answers.questions();
        ASSERT_EQ(before + 2, asked.size());
        // Both attempts are compared, the one answered No and the one answered Yes: the question
        // must not change its words or its style when it comes a second time.
        for (size_t i = before; i < asked.size(); ++i) {
            EXPECT_EQ(std::string(closeQuestion) + row.text, asked[i].text);
            EXPECT_EQ(messageStyle::yesNo | messageStyle::iconExclamation, asked[i].style);
        }
        // The row that opens another station leaves Sud.stn open. Closed here, without a question,
        // it does not add one to the count of a row placed after it.
        if (gstationIsOpen)
            closeStation();
    }
}

TEST_F(stationCommands, ClosingAsksWithTheQuitWordsWhenLeaving)
{
    ASSERT_EQ(gstationCommands::opened, open(station("Nord.stn")));
    answers.answer(messageAnswer::no);
    EXPECT_EQ(0, commands.confirmAndCloseStation(1));
    EXPECT_EQ(1, gstationIsOpen.load());

    // Drops the calls made by the opening and by the attempt answered No, so the list below
    // belongs to the close alone.
    windows.forget();
    answers.answer(messageAnswer::yes);
    EXPECT_EQ(1, commands.confirmAndCloseStation(1));
    EXPECT_EQ(0, gstationIsOpen.load());
    auto asked = answers.questions();
    EXPECT_EQ(std::string(closeQuestion) + "Nord.stn et quitter M.O.R.V.I.K.\xa0?", asked[0].text);
    // The main window is repainted before the closing dialog runs, and the network window is
    // refreshed after it, once the station's objects are on their way out.
    std::vector<std::string> expected = {"repaintMainWindow", "runClosingDialog", "refreshNetworkWindow"};
    EXPECT_EQ(expected, windows.calls);
}

TEST_F(stationCommands, TasksThatOutliveTheClosingWindowLeadToTheForceQuitQuestion)
{
    ASSERT_EQ(gstationCommands::opened, open(station("Nord.stn")));
    // Kept short because the endless program makes the closing window wait its whole time, on each
    // of the two attempts below.
    windows.closingWait = gtimeout(50);
    startEndlessProgram();

    answers.answer(messageAnswer::yes); // close
    answers.answer(messageAnswer::no);  // do not force
    EXPECT_EQ(0, commands.confirmAndCloseStation(0));
    // A No to the force question undoes the whole close, the Yes before it included: the station
    // stays open, and its programs may start again. Without the second part the station would look
    // supervised while none of its programs could run.
    EXPECT_EQ(1, gstationIsOpen.load());
    EXPECT_EQ(1, sclThreadTask::mayStart()); // the quit request was withdrawn
    auto asked = answers.questions();
    ASSERT_EQ(2u, asked.size());
    // The question has to name the program that does not end, since the operator decides on
    // forcing it.
    EXPECT_NE(std::string::npos, asked[1].text.find("Boucle")) << asked[1].text;
    EXPECT_EQ(messageStyle::yesNo | messageStyle::iconQuestion, asked[1].style);

    // The second attempt starts from the beginning and asks both questions again: nothing is kept
    // of the Yes given to the first one.
    answers.answer(messageAnswer::yes);
    answers.answer(messageAnswer::yes);
    EXPECT_EQ(1, commands.confirmAndCloseStation(0));
    EXPECT_EQ(0, gstationIsOpen.load());
    // The forced task has really ended and is not just left behind. It matters to the fixture too,
    // whose run count the task refers to.
    EXPECT_EQ(0, sclThreadTask::runningTaskCount().count);
}

TEST_F(stationCommands, TheTestCommandForcesTasksWithoutAsking)
{
    ASSERT_EQ(gstationCommands::opened, open(station("Nord.stn")));
    windows.closingWait = gtimeout(50);
    startEndlessProgram();
    // The same endless program and short wait as in the test before, but with no answer queued:
    // neither the close question nor the force question may show, since a test command has nobody
    // to answer it.
    EXPECT_TRUE(shell("[test(\"" + station("Sud.stn") + "\")]"));
    EXPECT_TRUE(answers.questions().empty());
    EXPECT_STREQ("Sud.stn", gstationPath::fileName().c_str());
    EXPECT_EQ(0, sclThreadTask::runningTaskCount().count);
}

TEST_F(stationCommands, ACommandThatArrivesDuringAnotherWaitsForItsEnd)
{
    std::string sud = station("Sud.stn");
    std::vector<std::string> order;
    // Stands for a command that arrives in the middle of an opening, as the title is updated while
    // openStation is still at work. The check on order being empty keeps the hook from queueing
    // again when the waiting command opens Sud.stn and updates the title in turn.
    windows.onUpdateTitle = [&] {
        if (order.empty()) {
            order.push_back("first command");
            commands.whenIdle([&] {
                order.push_back("waiting command");
                // By the time this runs, Nord.stn is open, so the shell's open asks to close it
                // and needs its Yes.
                answers.answer(messageAnswer::yes);
                shell("[open(\"" + sud + "\")]");
            });
        }
    };
    // The waiting command runs before this call returns, which is why "first ended" comes last
    // below. The result is still that of Nord.stn, although Sud.stn is the station open by then.
    ASSERT_EQ(gstationCommands::opened, open(station("Nord.stn")));
    order.push_back("first ended");
    std::vector<std::string> expected = {"first command", "waiting command", "first ended"};
    EXPECT_EQ(expected, order);
    EXPECT_STREQ("Sud.stn", gstationPath::fileName().c_str());
    EXPECT_FALSE(commands.busy());
}

namespace {
// Notes each screen shown, by name; while a modal one shows, the hook runs once, as a command
// served by its dialog's loop would.
class recordingScreens : public gscreenPresenter {
public:
    // install gives back the presenter that was in place, and the destructor puts it back. Two of
    // these must therefore end in the reverse order of their making.
    recordingScreens() { previous = install(this); }
    ~recordingScreens() override { install(previous); }
    void openDocument(gscreen& screen) override { shown.emplace_back(screen.name.c_str()); }
    gscreen* runModal(gscreen& screen) override
    {
        shown.emplace_back(screen.name.c_str());
        // The hook is taken out before it runs. It may open a station whose screens come back to
        // this same presenter, and a hook still in place would then run again inside itself.
        if (std::function<void()> hook = std::exchange(whileModal, {}))
            hook();
        return nullptr;
    }
    // Document and modal screens share this one list, in the order they showed, so a test can
    // check that the modal ones come after.
    std::vector<std::string> shown;
    std::function<void()> whileModal;

private:
    gscreenPresenter* previous;
};

// SHOW YES has all three screens shown by the opening. UN and DEUX also have IN_MENU NO, and these
// are the two that come as modal; VUE, without it, comes as a document.
const char twoModalScreens[] = "BISTATE_REG Pompe\nEND\n"
                               "SCREEN VUE\n    BOUNDS 0,0,99,99\n    SHOW YES\nEND\n"
                               "SCREEN UN\n    BOUNDS 0,0,99,99\n    SHOW YES\n    IN_MENU NO\nEND\n"
                               "SCREEN DEUX\n    BOUNDS 0,0,99,99\n    SHOW YES\n    IN_MENU NO\nEND\n";
}

// A modal screen waits for its operator: the opening's command ends without it, and it shows
// once the thread is back to its events, while its station is still the one open.
TEST_F(stationCommands, TheModalScreensOfAnOpeningShowAfterItsCommandWhileItsStationIsOpen)
{
    recordingScreens screens;
    const std::string modal = station("Modale.stn", twoModalScreens);
    ASSERT_EQ(gstationCommands::opened, open(modal));
    EXPECT_EQ(std::vector<std::string>{"VUE"}, screens.shown) << "the document screen only";
    // Waiting here serves this thread's events, which is when the two modal screens come. Until
    // then the list holds VUE alone, as checked just above.
    ASSERT_TRUE(guiThread::current().waitUntil([&] { return screens.shown.size() == 3; }, 10000));
    std::vector<std::string> modalOnes(screens.shown.begin() + 1, screens.shown.end());
    // Sorted because the order of the two modal screens is not part of what is checked; VUE, at
    // the front, is left out by the + 1.
    std::sort(modalOnes.begin(), modalOnes.end());
    EXPECT_EQ((std::vector<std::string>{"DEUX", "UN"}), modalOnes);

    // A test command served while the first shows closes their station: the other one is not
    // shown for a station that is gone.
    screens.shown.clear();
    const std::string sud = station("Sud.stn");
    // Runs inside the first modal screen and replaces its station by Sud.stn, which has no screen
    // of its own and so adds nothing to the list.
    screens.whileModal = [&] { shell("[test(\"" + sud + "\")]"); };
    ASSERT_TRUE(shell("[test(\"" + modal + "\")]"));
    ASSERT_TRUE(guiThread::current().waitUntil([&] { return screens.shown.size() >= 2; }, 10000));
    // VUE and one modal screen make 2. A third would be the other modal screen, shown for a
    // station that had closed in the meantime.
    EXPECT_EQ(2u, screens.shown.size());
    EXPECT_STREQ("Sud.stn", gstationPath::fileName().c_str());
}

TEST_F(stationCommands, TheMainFramesHooksReachTheCommands)
{
    // Taken once, before any station is open, and used to the end: the hooks must follow the state
    // of commands, not a copy of it, as the count going from 0 to 1 shows.
    CStationCommands hooks = commands.frameHooks();
    EXPECT_EQ(0, hooks.recentStationCount());
    EXPECT_EQ(gstationCommands::opened, hooks.openStationFile(gstr(station("Nord.stn").c_str())));
    EXPECT_EQ(1, hooks.recentStationCount());
    EXPECT_STREQ(journal.folder().file("Nord.stn").c_str(), hooks.recentStationPath(0).c_str()) << "what the menu shows";
    // An index past the end of the list gives an empty path, so a caller can ask for more places
    // than there are stations.
    EXPECT_TRUE(hooks.recentStationPath(1).isEmpty());

    // Ouvrir station: the station file chooser, then the open (which asks to close first).
    answers.answerFile(station("Sud.stn"));
    answers.answer(messageAnswer::yes);
    hooks.openStation();
    EXPECT_STREQ("Sud.stn", gstationPath::fileName().c_str());
    auto asked = answers.questions();
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ("Ouvrir station", asked[0].text);
    EXPECT_EQ("morvik-station", asked[0].file.defaultExtension);
    EXPECT_FALSE(asked[0].file.mayCreate);

    answers.answer(messageAnswer::yes);
    // Sud.stn now heads the list, so index 1 is Nord.stn, and the Yes is for closing Sud.stn.
    hooks.openRecentStation(1);
    EXPECT_STREQ("Nord.stn", gstationPath::fileName().c_str());

    // The end of the desktop session: asked when it is queried, closed unasked when it ends.
    answers.answer(messageAnswer::no);
    // The No leaves Nord.stn open, which gives the next hook a station to close. The count of
    // questions is taken after this one, so that it does not enter the comparison.
    EXPECT_FALSE(hooks.askToCloseStation(1));
    size_t questions = answers.questions().size();
    hooks.closeStationUnasked();
    EXPECT_EQ(0, gstationIsOpen.load());
    EXPECT_EQ(questions, answers.questions().size());
}
