#pragma once
// The console's windows for the application's tests: they record what they were asked, and
// the closing window ends the script tasks as its thread would, with a short wait.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/gconsoleWindows.h"
#include "script/sclThreadTask.h"

class recordingWindows : public gconsoleWindows {
public:
    std::vector<std::string> calls;
    bool mainWindowCanBeMade = true;
    // As the closing window's thread: how long the script tasks get before it gives up.
    gtimeout closingWait{2000};
    // Called at each updateTitle (a test's way to act in the middle of a command).
    std::function<void()> onUpdateTitle;

    bool createMainWindow(gstationCommands&) override
    {
        calls.push_back("createMainWindow");
        return mainWindowCanBeMade;
    }
    void destroyMainWindow() override { calls.push_back("destroyMainWindow"); }
    void bringToFront() override { calls.push_back("bringToFront"); }
    void updateTitle() override
    {
        calls.push_back("updateTitle");
        if (onUpdateTitle)
            onUpdateTitle();
    }
    void repaintMainWindow() override { calls.push_back("repaintMainWindow"); }
    void openNetworkWindowAtStart() override { calls.push_back("openNetworkWindowAtStart"); }
    void offerAdministratorPassword() override { calls.push_back("offerAdministratorPassword"); }
    void refreshNetworkWindow() override { calls.push_back("refreshNetworkWindow"); }

    std::unique_ptr<scope> showLoadingWindow() override
    {
        calls.push_back("showLoadingWindow");
        return std::make_unique<loading>(calls);
    }
    bool runClosingDialog() override
    {
        calls.push_back("runClosingDialog");
        gtimeout bound = sclThreadTask::endTasksBound;
        sclThreadTask::endTasksBound = closingWait;
        bool ended = sclThreadTask::endTasks() != 0;
        sclThreadTask::endTasksBound = bound;
        return ended;
    }

    void forget() { calls.clear(); }

private:
    class loading : public scope {
    public:
        explicit loading(std::vector<std::string>& calls) : calls(calls) {}
        ~loading() override { calls.push_back("loadingWindowClosed"); }

    private:
        std::vector<std::string>& calls;
    };
};
