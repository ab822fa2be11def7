/*
 * Runs the station's loading and closing windows for real and checks how they follow the work
 * behind them. The loading window is only created, and reading a station file moves its bar. The
 * closing window runs modally through runModal, whose hook handles events until the dialog has
 * ended, while a thread waits for the script tasks and posts its answer. watchingPoster sits in
 * front of the installed window poster to tell whether that answer found a window. The task count
 * and the bound of the wait are static, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <mutex>
#include <string>
#include <vector>

#include "script/sclThreadTask.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/qt/uiharness.h"
#include "support/tempdir.h"
#include "support/waitUntil.h"
#include "ui/windows/stationClosingDialog.h"
#include "ui/windows/stationLoadingDialog.h"

namespace {
// Passes every post on to the layer and notes the answers of the closing window's thread.
class watchingPoster : public gwindowPoster {
public:
    watchingPoster() : inner(gwindowPoster::install(this)) {}
    ~watchingPoster() override { gwindowPoster::install(inner); }

    bool post(gwindowHandle window, gwindowMessage message) override
    {
        // Noted first, because the message is moved away by the next line.
        uint32_t what = message.message;
        bool posted = inner->post(window, std::move(message));
        if (what == msgTasksEnded) {
            // The closing window's thread posts while the test reads, so the list is locked; the
            // post itself runs outside the lock.
            std::lock_guard<std::mutex> hold(lock);
            answers.push_back(posted);
        }
        return posted;
    }
    int64_t send(gwindowHandle window, gwindowMessage message) override { return inner->send(window, std::move(message)); }
    int32_t removePosted(gwindowHandle window, uint32_t message) override { return inner->removePosted(window, message); }
    bool isWindow(gwindowHandle window) override { return inner->isWindow(window); }
    void invalidate(gwindowHandle window, const grect* area) override { inner->invalidate(window, area); }

    std::vector<bool> answered()
    {
        std::lock_guard<std::mutex> hold(lock);
        return answers;
    }

private:
    gwindowPoster* inner;
    std::mutex lock;
    std::vector<bool> answers;
};

// Runs the dialog modally; the hook may act on it, then events are handled until it ends.
int64_t runModal(gdialog& dialog, const std::function<void(gdialog&)>& act)
{
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        if (act)
            act(d);
        // At most 1000 turns, so that the hook returns even if the dialog does not end.
        for (int i = 0; i < 1000 && !d.ended(); ++i)
            processEventsFor(2);
    });
    int64_t result = dialog.doModal();
    gdialog::setModalHook(previous);
    return result;
}
}

TEST(stationLoadingDialog, ItsBarFollowsTheReaderWhileTheWindowExists)
{
    tempDir dir;
    std::string text = "# une station vide\n\n# rien d'autre\n";
    std::string path = dir.write("vide.stn", text);
    {
        CStationLoadingDialog loading;
        ASSERT_TRUE(loading.create());
        EXPECT_TRUE(loading.isVisible());
        EXPECT_EQ("Chargement de la station", std::string(loading.windowText().c_str()));
        ASSERT_TRUE(loading.progressBar().exists());
        ASSERT_EQ(stationResult::opened, readStationFile(gstr(path.c_str())));
        destroyStationModel();
        EXPECT_EQ(text.size(), loading.progressBar().range());
        EXPECT_EQ(text.size(), loading.progressBar().pos()) << "the reader went through to the end";
        // A full bar fills the client width less two pixels.
        EXPECT_EQ(loading.progressBar().clientRect().width() - 2, loading.progressBar().fillLength());
    }
    // Without the window the reader has nothing to move.
    EXPECT_EQ(stationResult::opened, readStationFile(gstr(path.c_str())));
    destroyStationModel();
}

TEST(stationClosingDialog, WithNoTaskRunningItEndsWithOkAtOnce)
{
    CStationClosingDialog closing;
    EXPECT_EQ(1, runModal(closing, nullptr));
}

TEST(stationClosingDialog, EscapeEndsItAndTheThreadsLateAnswerGoesNowhere)
{
    watchingPoster poster;
    gtimeout bound = sclThreadTask::endTasksBound;
    // Long enough for Escape to close the window first, so that the answer comes after it has
    // gone.
    sclThreadTask::endTasksBound = gtimeout(200);
    sclThreadTask::resetBookkeeping();
    ++sclThreadTask::runningTaskCount(); // a task that does not end
    CStationClosingDialog closing;
    int64_t result = runModal(closing, [](gdialog& d) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(d.qwidget(), &escape);
    });
    EXPECT_EQ(2, result);
    EXPECT_FALSE(closing.exists());
    // The thread outlives its dialog, so its answer is awaited before the poster is uninstalled
    // and the shared bound put back.
    ASSERT_TRUE(waitUntil([&] { return !poster.answered().empty(); }));
    EXPECT_EQ(std::vector<bool>{false}, poster.answered()) << "the answer found no window and was freed";
    --sclThreadTask::runningTaskCount();
    sclThreadTask::endTasksBound = bound;
}

TEST(stationClosingDialog, ATaskThatOutlivesTheWaitEndsTheWindowWithCancel)
{
    gtimeout bound = sclThreadTask::endTasksBound;
    sclThreadTask::endTasksBound = gtimeout(50);
    sclThreadTask::resetBookkeeping();
    // Counted by hand with no task behind it, so the count stays at one for the 50 ms and the wait
    // fails.
    ++sclThreadTask::runningTaskCount();
    CStationClosingDialog closing;
    EXPECT_EQ(2, runModal(closing, nullptr));
    --sclThreadTask::runningTaskCount();
    sclThreadTask::endTasksBound = bound;
}
