#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "definition/gstationLock.h"
#include "screenFixture.h"
#include "screens/gscreenWindows.h"

namespace {

// Closes a window the way the user-interface thread would: the window's close waits for the
// station lock, here from a thread of its own with a bound so that a held lock shows as a
// refusal instead of a hang.
class closingPoster : public recordingPoster {
public:
    int64_t send(gwindowHandle window, gwindowMessage message) override
    {
        if (message.message != msgCloseScreenView)
            return 0;
        std::atomic<bool> took{false};
        std::thread ui([&] {
            gmutexLock lock(stationLock, gtimeout(200));
            took = lock.isLocked();
        });
        ui.join();
        closed.push_back(window);
        lockFree.push_back(took);
        return 1;
    }
    std::vector<gwindowHandle> closed;
    std::vector<bool> lockFree;
};

class fakePresenter : public gscreenPresenter {
public:
    fakePresenter() { previous = install(this); }
    ~fakePresenter() override { install(previous); }
    void openDocument(gscreen& screen) override { opened.push_back(&screen); }
    gscreen* runModal(gscreen&) override { return nullptr; }
    std::vector<gscreen*> opened;
    gscreenPresenter* previous;
};

using screenWindows = screenTest;

TEST_F(screenWindows, TheScreensMarkedShowAreShownAtOpenAndNoOther)
{
    gscreen& shown = screen("VUE", "BOUNDS 0,0,100,100\nSHOW YES\nEND\n");
    screen("CACHE", "BOUNDS 0,0,100,100\nEND\n");
    fakePresenter presenter;
    EXPECT_EQ(1, showStationScreens());
    EXPECT_EQ(std::vector<gscreen*>{&shown}, presenter.opened);
}

TEST_F(screenWindows, WindowsAreClosedOnlyAfterTheStationLockIsReleased)
{
    gscreen& first = screen("UN");
    gscreen& second = screen("DEUX");
    screen("SANS_FENETRE");
    recordingScreenWindow a(11), b(12);
    first.attachWindow(&a, 0, 0);
    second.attachWindow(&b, 0, 0);
    closingPoster poster;
    closeScreenWindows();
    ASSERT_EQ(2u, poster.closed.size());
    EXPECT_EQ((std::vector<bool>{true, true}), poster.lockFree);
    first.detachWindow();
    second.detachWindow();
}

} // namespace
