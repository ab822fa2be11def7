#include "script/sclErrorReport.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "base/gstrBytes.h"
#include "base/gthread.h"
#include "platform/thread.h"
#include "script/sclError.h"
#include "script/sclSource.h"
#include "script/sclThreadTask.h"

namespace {

// Reports made before the main window exists wait here for the reporter thread, which lives
// from the first of them to the end of the program; it is made on the heap and never freed, so
// a report still showing at exit touches nothing that static destruction took away.
struct reporter {
    std::mutex lock;
    std::condition_variable queued;
    std::deque<gprogramErrorReport> reports;
    bool running = false;

    void serve()
    {
        for (;;) {
            gprogramErrorReport report;
            {
                std::unique_lock<std::mutex> hold(lock);
                queued.wait(hold, [this] { return !reports.empty(); });
                report = std::move(reports.front());
                reports.pop_front();
            }
            showProgramError(report);
        }
    }
};

reporter& theReporter()
{
    static reporter* r = new reporter;
    return *r;
}
}

int32_t sclErrorLine(const sclSource& program, const char* position)
{
    int32_t line = 1;
    const char* start = program.code.data;
    if (!start || !position)
        return line;
    for (const char* p = start; p < position && *p; ++p)
        if (*p == '\n')
            ++line;
    return line;
}

namespace {

// The error's offset in the program's text; a place outside the text counts as its end.
int32_t errorOffset(const sclSource& erring, const sclError& error)
{
    const char* start = erring.code.data;
    const auto length = static_cast<int32_t>(erring.code.length);
    return start && error.position >= start && error.position <= start + length ? static_cast<int32_t>(error.position - start)
                                                                                : length;
}

constexpr int journalLineText = 60260;
constexpr int calledJournalLineText = 60261;

}

gprogramErrorReport sclProgramErrorReport(const sclSource& erring, const sclError& error)
{
    gprogramErrorReport report;
    report.message = bytesOf(scriptErrorMessage(erring.getName(), error.number));
    report.programText = bytesOf(erring.code);
    report.errorPosition = errorOffset(erring, error);
    return report;
}

gstr sclErrorJournalLine(const sclSource& erring, const sclError& error, const sclSource& program)
{
    gstr line("");
    line.appendInteger(sclErrorLine(erring, erring.code.data ? erring.code.data + errorOffset(erring, error) : nullptr));
    gstr message("");
    if (&erring == &program)
        message.appendFormat(gstr::loaded(journalLineText), erring.getName(), line, scriptErrorText(error.number));
    else
        message.appendFormat(gstr::loaded(calledJournalLineText), erring.getName(), program.getName(), line,
                             scriptErrorText(error.number));
    return message;
}

void showProgramErrorReport(const sclSource& erring, const sclError& error)
{
    gprogramErrorReport report = sclProgramErrorReport(erring, error);
    // The task that waits for the report ends with the others.
    report.stay = [] { return sclThreadTask::mayStart() != 0; };
    showProgramError(report);
}

void postProgramErrorReport(const sclSource& erring, const sclError& error)
{
    gprogramErrorReport report = sclProgramErrorReport(erring, error);
    if (postProgramError(report) != reportHandOver::noWindowYet)
        return;
    reporter& r = theReporter();
    std::unique_lock<std::mutex> hold(r.lock);
    if (!r.running) {
        r.running = startThread([&r] { r.serve(); }, threadPriority::belowNormal, false);
        if (!r.running) {
            hold.unlock();
            journalRefusedThread(threadUse::errorReports);
            return;
        }
        r.reports.push_back(std::move(report));
        r.queued.notify_one();
        hold.unlock();
        threadStarted(threadUse::errorReports);
        return;
    }
    r.reports.push_back(std::move(report));
    r.queued.notify_one();
}
