#include "script/sclErrorReport.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "base/plog.h"
#include "platform/messagebox.h"
#include "platform/thread.h"
#include "script/sclError.h"
#include "script/sclSource.h"

namespace {

// Reports wait here for the reporter thread, which lives from the first report to the end of
// the program; it is made on the heap and never freed, so a report still showing at exit
// touches nothing that static destruction took away.
struct reporter {
    std::mutex lock;
    std::condition_variable queued;
    std::deque<std::string> texts;
    bool running = false;

    void serve()
    {
        for (;;) {
            std::string text;
            {
                std::unique_lock<std::mutex> hold(lock);
                queued.wait(hold, [this] { return !texts.empty(); });
                text = std::move(texts.front());
                texts.pop_front();
            }
            showMessage(text.c_str(), messageStyle::ok | messageStyle::iconStop);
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

void showProgramErrorReport(const gstr& programName, const sclError& error)
{
    gstr text = scriptErrorMessage(programName, error.number);
    showMessage(text.c_str(), messageStyle::ok | messageStyle::iconStop);
}

void postProgramErrorReport(const gstr& programName, const sclError& error)
{
    gstr text = scriptErrorMessage(programName, error.number);
    reporter& r = theReporter();
    std::unique_lock<std::mutex> hold(r.lock);
    if (!r.running) {
        r.running = startThread([&r] { r.serve(); }, threadPriority::belowNormal, false);
        if (!r.running) {
            hold.unlock();
            plog::write(text, plogKind::programNotice, false, true);
            return;
        }
    }
    r.texts.emplace_back(text.data ? text.data : "", static_cast<size_t>(text.length));
    r.queued.notify_one();
}
