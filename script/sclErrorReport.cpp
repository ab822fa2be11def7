#include "script/sclErrorReport.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "base/gstrBytes.h"
#include "base/plog.h"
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

gprogramErrorReport sclProgramErrorReport(const sclSource& erring, const sclError& error)
{
    gprogramErrorReport report;
    report.message = bytesOf(scriptErrorMessage(erring.getName(), error.number));
    report.programText = bytesOf(erring.code);
    const char* start = erring.code.data;
    const auto length = static_cast<int32_t>(report.programText.size());
    report.errorPosition = start && error.position >= start && error.position <= start + length
                               ? static_cast<int32_t>(error.position - start)
                               : length;
    return report;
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
            plog::write(scriptErrorMessage(erring.getName(), error.number), plogKind::programNotice, false, true);
            return;
        }
    }
    r.reports.push_back(std::move(report));
    r.queued.notify_one();
}
