// Program text from any bytes, read by the tokenizer and run by the interpreter: a main program
// and a second one that it (or itself) may CALL by name. The run has a statement budget, and
// the statements that wait (for the user, a device, a delay, another computer) are refused, so
// every input ends. A run ends with its program's end or one script error of the table; no
// internal fault is journaled, and the interpreter's recursion depth is back at 0. The same
// input run again with the lines read from their text each time (no compiled forms) gives the
// same end, the same statements, messages and errors at the same places.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include <strings.h>

#include "base/gjournalSink.h"
#include "fuzzInput.h"
#include "script/sclSource.h"
#include "script/sclTask.h"
#include "support/interpreterKey.h"

namespace {

class fuzzProgram : public sclSource {
public:
    fuzzProgram(const std::string& text, const char* programName) : name(programName)
    {
        code.assign(text.data(), static_cast<int32_t>(text.size()));
    }
    const gstr& getName() const override { return name; }
    sclSource* findLocalProgram(const gstr& wanted) override
    {
        for (fuzzProgram* p : library)
            if (p->name == wanted)
                return p;
        return nullptr;
    }
    int isInternal() const override { return 0; }

    gstr name;
    fuzzProgram* library[2] = {nullptr, nullptr};
};

// Flow control, texts, checksums, conversions, mathematics, dates, the user's messages (answered
// at once) and CALL: the categories that need neither a station nor a wait.
class fuzzTask : public sclTask {
public:
    using sclTask::sclTask;
    int allows(sclCategory category) override
    {
        return category == sclCategory::commonCategory || category == sclCategory::userDialogueCategory ? 1 : 0;
    }
    int32_t defaultInstructionLimit() override { return 2000; }
    // Every statement of the run, called programs included (they ask their caller): each
    // program has a budget of its own, and CALL in a loop would multiply them.
    int isStopRequested(gtimeout) override { return ++statements > 5000 ? 1 : 0; }
    void reportError(const sclError& error, sclSource& source) override
    {
        FUZZ_CHECK(error.number >= 0 && error.number < sclError::count);
        FUZZ_CHECK(!scriptErrorText(error.number).isEmpty());
        ++errors;
        trace += "error " + std::to_string(error.number) + " at " + std::to_string(error.position - source.code.data) + "\n";
    }
    int doPrint(int32_t, const gstr& text) override
    {
        // A long text stands in the trace as its length and digest: a loop that prints a text
        // of megabytes would otherwise fill the trace faster than the run could end.
        const std::string_view shown(text.data ? text.data : "", static_cast<size_t>(text.length));
        if (shown.size() <= 256)
            trace.append(shown);
        else
            trace += std::to_string(shown.size()) + " bytes " + std::to_string(std::hash<std::string_view>{}(shown));
        trace += "\n";
        return 1;
    }
    int doConfirm(int32_t kind, const gstr&) override { return kind; }
    int doInput(const gstr&, gstr& text) override
    {
        text = "12";
        return 1;
    }

    int errors = 0;
    int statements = 0;
    std::string trace; // the messages and errors, in order
};

class refuseInternalFaults : public gjournalSink {
public:
    void writeEntry(const gstr& message, plogKind) override
    {
        if (message.c_str() && std::strncmp(message.c_str(), "Erreur interne", 14) == 0) {
            fprintf(stderr, "%s\n", message.c_str());
            abort();
        }
    }
};

bool mentionsClock(const std::string& text)
{
    for (size_t i = 0; i + 4 <= text.size(); ++i)
        if (strncasecmp(text.data() + i, "TIME", 4) == 0)
            return true;
    return false;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static refuseInternalFaults sink;
    static bool installed = (gjournalSink::install(&sink), true);
    (void)installed;

    fuzzInput in(data, size);
    std::string main = in.text();
    std::string second = in.rest();
    fuzzProgram program(main, "F");
    fuzzProgram called(second, "SOUS");
    program.library[0] = called.library[0] = &program;
    program.library[1] = called.library[1] = &called;

    sclTask::compileLines = true;
    fuzzTask task(program);
    int ended = task.run();
    FUZZ_CHECK(sclRunStateOf(task, testInterpreterKey()).nesting == 0);
    FUZZ_CHECK(ended == 0 || task.errors == 0);
    FUZZ_CHECK(task.errors <= 1);

    // TIME may answer differently in the second run.
    if (mentionsClock(main) || mentionsClock(second))
        return 0;
    sclTask::compileLines = false;
    fuzzTask reading(program);
    FUZZ_CHECK(reading.run() == ended);
    sclTask::compileLines = true;
    FUZZ_CHECK(reading.statements == task.statements);
    FUZZ_CHECK(reading.trace == task.trace);
    return 0;
}
