#pragma once
// Program error reports for tests: installed as the presenter for its lifetime, it records the
// reports shown and posted; a shown report holds its caller while the test holds them, until
// released (all at once). A posted one answers handOver.
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/programerror.h"

class recordingReports : public programErrorPresenter {
public:
    recordingReports() : previous(programErrorPresenter::install(this)) {}
    ~recordingReports() override
    {
        release();
        programErrorPresenter::install(previous);
    }
    recordingReports(const recordingReports&) = delete;
    recordingReports& operator=(const recordingReports&) = delete;

    struct seen {
        gprogramErrorReport report;
        std::thread::id thread;
        bool posted = false;
    };

    void show(const gprogramErrorReport& report) override
    {
        std::unique_lock<std::mutex> h(lock);
        reports.push_back({report, std::this_thread::get_id(), false});
        changed.notify_all();
        changed.wait(h, [this] { return !holding; });
    }
    reportHandOver post(const gprogramErrorReport& report) override
    {
        std::lock_guard<std::mutex> h(lock);
        reports.push_back({report, std::this_thread::get_id(), true});
        return handOver;
    }

    void hold()
    {
        std::lock_guard<std::mutex> h(lock);
        holding = true;
    }
    void release()
    {
        std::lock_guard<std::mutex> h(lock);
        holding = false;
        changed.notify_all();
    }
    std::vector<seen> all()
    {
        std::lock_guard<std::mutex> h(lock);
        return reports;
    }
    size_t shownCount()
    {
        std::lock_guard<std::mutex> h(lock);
        size_t n = 0;
        for (const seen& s : reports)
            n += s.posted ? 0 : 1;
        return n;
    }

    reportHandOver handOver = reportHandOver::posted;

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<seen> reports;
    bool holding = false;
    programErrorPresenter* previous;
};
