// A keyword's category is what keeps a task kind from what the keyword's body reaches: a
// processor program on the poll thread must not open a file or ask the operator, a driver
// program must not change a register. So the list's categories are held to what the bodies do:
// every statement and function is run, and a task that records what it was asked for, and what
// the run left behind, tells what the body reached.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

#include "script/sclKeywordTable.h"
#include "support/testJournal.h"
#include "support/tempdir.h"
#include "testTask.h"

using enum sclCategory;

namespace {

// What the categories guard, as a body reaches it through the task or leaves it behind.
const char* const files = "files";
const char* const theJournal = "the journal";
const char* const theOperator = "the operator";
const char* const registers = "registers";
const char* const driverExchanges = "driver exchanges";
const char* const programRuns = "program runs";
const char* const parentVariables = "parent variables";
const char* const callContext = "what a call brings";

// The operations that a task kind provides for the categories it allows, each noted as it is
// asked for; the answers let a body go on as far as it would.
class reachingTask : public testTask {
public:
    using testTask::testTask;

    mutable std::set<std::string> reached;

    int doPrint(int32_t kind, const gstr& text) override { return saw(theOperator), testTask::doPrint(kind, text); }
    int doConfirm(int32_t kind, const gstr& text) override { return saw(theOperator), testTask::doConfirm(kind, text); }
    int doInput(const gstr& prompt, gstr& text) override { return saw(theOperator), testTask::doInput(prompt, text); }
    int32_t doDialog(sclDialog&) override { return saw(theOperator), 0; }
    int wait(gtimeout timeout) override { return saw(programRuns), testTask::wait(timeout); }
    // The interpreter asks between statements without waiting; a body that waits gives a time.
    int isStopRequested(gtimeout timeout) override
    {
        if (timeout.milliseconds > 0)
            saw(programRuns);
        return testTask::isStopRequested(timeout);
    }
    sclLinkSession* getLinkSession() override { return saw(programRuns), nullptr; }
    sclVariable* getParentVariable(const gstr&) override { return saw(parentVariables), nullptr; }
    gcustomPollInfo& getCustomPollInfo() override { return saw(driverExchanges), testTask::getCustomPollInfo(); }
    gportHold* getPortHold() const override { return saw(driverExchanges), testTask::getPortHold(); }
    int writeQlbusData(int32_t, const gstr&) override { return saw(callContext), 1; }
    int doRtsMessage(const gstr&, int32_t) override { return saw(callContext), 1; }
    gstr getRtsParameter(int32_t) override { return saw(callContext), gstr(""); }
    const gstr& getBuffer() override { return saw(callContext), empty; }
    gstr getTriggerName() override { return saw(callContext), gstr(""); }
    gstr getTriggerDriverName() override { return saw(callContext), gstr(""); }
    gstr getTriggerMessageName() override { return saw(callContext), gstr(""); }
    gparameterDeclaration* findTriggerParameter(const gstr&) override { return saw(callContext), nullptr; }
    gtypedValue* findTriggerParameterValue(const gstr&) override { return saw(callContext), nullptr; }

private:
    void saw(const char* what) const { reached.insert(what); }
    const gstr empty{""};
};

// The script errors that say the body looked for what a category guards.
const struct {
    int32_t error;
    const char* what;
} tellingErrors[] = {
    {sclError::fileNotOpen, files},
    {sclError::duplicateFileNumber, files},
    {sclError::listItemOutsideDialogSubroutine, theOperator},
    {sclError::menuItemOutsideDialogSubroutine, theOperator},
    {sclError::dlgerrorOutsideDialogSubroutine, theOperator},
    {sclError::unknownRegister, registers},
    {sclError::registerIsWrongType, registers},
};

// A folder whose one file the texts of the calls name, watched for whatever touches it: the
// events are queued as the system call is made, so they are all there when the run is over.
class watchedFolder {
public:
    watchedFolder()
    {
        dir.write("f", "1\n");
        watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch < 0 || inotify_add_watch(watch, dir.path().c_str(), IN_ALL_EVENTS) < 0)
            ADD_FAILURE() << "inotify: " << std::strerror(errno);
    }
    ~watchedFolder()
    {
        if (watch >= 0)
            ::close(watch);
    }
    watchedFolder(const watchedFolder&) = delete;
    watchedFolder& operator=(const watchedFolder&) = delete;

    // Whether anything touched the folder since the last call.
    bool touched()
    {
        char events[4096];
        bool any = false;
        while (::read(watch, events, sizeof events) > 0)
            any = true;
        return any;
    }
    // The file, as a script's text.
    std::string text() const { return "\"" + dir.file("f") + "\""; }

private:
    tempDir dir;
    int watch = -1;
};

// What a program reached when run by a task that allows every category but the one refused.
struct runOutcome {
    std::set<std::string> reached;
    int32_t error = -1;
};

runOutcome runReaching(watchedFolder& folder, const testJournal& journal, const std::string& text,
                       std::optional<sclCategory> refused = {})
{
    const size_t linesBefore = journal.lines().size();
    testProgram program(text.c_str());
    runOutcome outcome;
    {
        reachingTask task(program);
        task.refused = refused;
        folder.touched();
        task.run();
        outcome.reached = task.reached;
        outcome.error = task.error();
        if (task.dialogBeingBuilt())
            outcome.reached.insert(theOperator);
        // A script error is journaled once; any other line is the body's.
        if (journal.lines().size() - linesBefore > task.reports.size())
            outcome.reached.insert(theJournal);
    }
    if (folder.touched())
        outcome.reached.insert(files);
    for (const auto& e : tellingErrors)
        if (outcome.error == e.error)
            outcome.reached.insert(e.what);
    return outcome;
}

std::string listed(const std::set<std::string>& reached)
{
    std::string list;
    for (const std::string& what : reached)
        list += (list.empty() ? "" : ", ") + what;
    return list;
}

bool isStatement(const sclKeywordDescription& d)
{
    return d.kind == sclKeywordDescription::statement || d.kind == sclKeywordDescription::flowStatement ||
           d.kind == sclKeywordDescription::blockStatement;
}

// Calls of the keyword with arguments that a body may take: for a function, those of its row's
// types; for a statement, which reads its own, the usual shapes. "@" stands for a text: the
// watched file, and a plain name (of a register, a variable, a port).
std::vector<std::string> callsOf(const sclKeywordDescription& d, const std::string& file)
{
    std::vector<std::string> shapes;
    if (isStatement(d)) {
        for (const char* arguments : {"", " @", " 1", " @, 1", " 1, @", " @, @", " V$, @", " V, 1", " 1, @, 1, 1", " 1, @, 2, 1"})
            shapes.push_back(d.word + std::string(arguments));
    } else {
        std::string call = std::string("X = ") + d.word;
        const int32_t count = d.argumentCount + (d.acceptsMore ? 1 : 0);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t type = i < d.argumentCount ? d.types[i] : sclArgumentType::anyType;
            const char* argument = "@";
            if (type == sclArgumentType::byRef(sclValue::numberKind))
                argument = "N";
            else if (type == sclArgumentType::byRef(sclValue::stringKind))
                argument = "S$";
            else if (type == sclArgumentType::byRef(sclValue::booleanKind))
                argument = "B%";
            else if (!(type & sclArgumentType::text))
                argument = "1";
            call += (i ? ", " : "(") + std::string(argument);
        }
        shapes.push_back(count > 0 ? call + ")" : call);
    }
    std::vector<std::string> calls;
    for (const std::string& shape : shapes)
        for (const std::string& text : {file, std::string("\"A\"")}) {
            std::string call = shape;
            for (size_t at = call.find('@'); at != std::string::npos; at = call.find('@', at + text.size()))
                call.replace(at, 1, text);
            if (calls.empty() || calls.back() != call)
                calls.push_back(call);
        }
    return calls;
}

}

// The recording sees a body reach each of what the categories guard, as a body built later
// would: otherwise the test below would pass for a keyword whose body it cannot see.
TEST(sclKeywordCategories, TheRecordingSeesWhatABodyReaches)
{
    watchedFolder folder;
    testJournal journal;
    const struct {
        const char* what;
        std::string program;
    } rows[] = {
        {files, "OPEN 1, " + folder.text() + ", 1, 1"},
        {files, "OPEN 1, " + folder.text() + ", 2, 1\nCLOSE 1"},
        {files, "X = FLEN(1)"},
        {theJournal, "LOG \"x\""},
        {theOperator, "INFO \"i\""},
        {theOperator, "DLGTITLE \"t\""},
        {theOperator, "ADDLITEM 1"},
        {registers, "X = ANAVAL(\"A\")"},
        {registers, "SETANAVAL \"A\", 1"},
        {driverExchanges, "X = DRVSUCCESS%"},
        {programRuns, "DELAY 1"},
        {programRuns, "DELAY 1, W%"},
        {parentVariables, "X = PVAR(\"A\")"},
        {callContext, "X$ = BUFFER$"},
        {callContext, "X$ = TRIGGER$"},
        {callContext, "X$ = RTSPRM$(1)"},
    };
    for (const auto& row : rows) {
        const runOutcome outcome = runReaching(folder, journal, row.program);
        EXPECT_EQ(1u, outcome.reached.count(row.what)) << row.program << " reached " << listed(outcome.reached);
    }
    // And a call that reaches nothing is seen so.
    EXPECT_EQ("", listed(runReaching(folder, journal, "X$ = LEFT$(" + folder.text() + ", 2) + STR$(ABS(-1))").reached));
}

// Every statement and function: one of a category is refused, by a task kind that refuses the
// category, before its body runs; one of commonCategory, which every task kind runs, reaches
// nothing that a category guards. A keyword that opens a file, asks the operator or changes a
// register with commonCategory fails here: give it the category of what it reaches.
TEST(sclKeywordCategories, EachKeywordIsRefusedBeforeItsBodyOrReachesNothingGuarded)
{
    watchedFolder folder;
    testJournal journal;
    for (const sclKeywordDescription& d : sclKeywordDescriptions) {
        if (!isStatement(d) && d.kind != sclKeywordDescription::function)
            continue;
        const std::vector<std::string> calls = callsOf(d, folder.text());
        if (d.category != commonCategory) {
            // Refused before its arguments are read: one call shows it.
            const runOutcome refused = runReaching(folder, journal, calls.front(), d.category);
            EXPECT_EQ(isStatement(d) ? sclError::inappropriateCommand : sclError::inappropriateFunction, refused.error)
                << calls.front();
            EXPECT_EQ("", listed(refused.reached)) << calls.front() << " ran in a task that refuses its category";
            continue;
        }
        for (const std::string& call : calls)
            EXPECT_EQ("", listed(runReaching(folder, journal, call).reached)) << call << ": " << d.word << " has commonCategory";
    }
}
