// The reports of script errors through the console's windows: an interactive task's report
// shows while its task waits; a posted one waits for the reporter thread before the main frame
// exists, goes through the frame while it runs and is dropped once it went.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "network/gmainWindowMessages.h"
#include "platform/programerror.h"
#include "ui/qt/screens.h"
#include "platform/registry.h"
#include "script/sclErrorReport.h"
#include "script/sclInteractiveTask.h"
#include "script/sclSource.h"
#include "support/qt/modalRun.h"
#include "support/qt/uiharness.h"
#include "support/tempdir.h"
#include "ui/controls/ownerDrawListBox.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/programErrorDialog.h"
#include "ui/windows/programErrorReports.h"

namespace {

struct windowsInForce {
    windowsInForce() : previous(programErrorPresenter::install(&programErrorWindows())) {}
    ~windowsInForce() { programErrorPresenter::install(previous); }
    programErrorPresenter* previous;
};

class programText : public sclSource {
public:
    programText(const char* text, const char* programName) : name(programName) { code = text; }
    const gstr& getName() const override { return name; }
    sclSource* findLocalProgram(const gstr&) override { return nullptr; }
    int isInternal() const override { return 0; }
    gstr name;
};

// The reports that showed: the program's name as the message gives it, and the marked line.
struct shownReport {
    std::string message;
    std::string markedLine;
};

shownReport readReport(gdialog& d)
{
    shownReport r;
    r.message = d.itemText(1225).c_str();
    auto* report = dynamic_cast<CProgramErrorDialog*>(&d);
    EXPECT_NE(nullptr, report) << "the report is dialog 271";
    if (report && report->listing() && report->listing()->markedLine() >= 0)
        r.markedLine = report->listing()->entryText(report->listing()->markedLine()).c_str();
    return r;
}

// Posts the report from a thread of its own, as a task that does not wait would.
void postFromWorker(const programText& program)
{
    std::thread worker([&program] {
        postProgramErrorReport(program, sclError(std::strstr(program.code.c_str(), "/"), sclError::divisionByZero));
    });
    worker.join();
}

}

// The task shows its report in the window and waits; told to end, it sees the report close by
// itself at its next look.
TEST(programErrorReports, AnInteractiveTaskWaitsForItsReportWhichClosesWithTheTasks)
{
    windowsInForce windows;
    programText program("10 N = 0\n20\tN = N / 0\n30 END", "CUVE");
    sclThreadTask::resetBookkeeping();
    std::vector<shownReport> shown;
    int32_t runningWhileShown = -1;
    bool closedByItself = false;
    std::thread closer;
    hookScope hook([&](gdialog& d) {
        shown.push_back(readReport(d));
        runningWhileShown = sclThreadTask::runningTaskCount();
        closer = std::thread([] { sclThreadTask::endTasks(); });
        // The bound only keeps a report that never closes from hanging the test.
        closedByItself = processEventsUntil([&] { return d.ended(); }, 30000);
        if (!closedByItself)
            d.endDialog(2);
    });
    sclThreadTask::start(new sclInteractiveTask(program, nullptr, 0));
    EXPECT_TRUE(sclThreadTask::runningTaskCount().waitForZero(gtimeout(10000)));
    if (closer.joinable())
        closer.join();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("Il y a eu l'erreur suivante dans le programme SCL \xab\xa0"
              "CUVE\xa0\xbb\xa0:\n\n\tDivision by zero",
              shown[0].message);
    EXPECT_EQ("20  N = N / 0", shown[0].markedLine);
    EXPECT_EQ(1, runningWhileShown) << "the task waits while its report shows";
    EXPECT_TRUE(closedByItself) << "closed at its next look";
    sclThreadTask::resetBookkeeping();
}

TEST(programErrorReports, PostedReportsWaitForTheFrameOnlyUntilItFirstExists)
{
    if (mainWindowWasMade())
        GTEST_SKIP() << "needs a process in which no main frame was made yet";
    registryClose();
    isolatedEnvironment env;
    std::vector<gscreenInfo> displays{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    setScreensOverride(&displays);
    windowsInForce windows;
    std::vector<shownReport> shown;
    hookScope hook([&](gdialog& d) {
        shown.push_back(readReport(d));
        d.runCommand(1);
    });

    programText early("10 X = 1 / 0", "AVANT");
    postFromWorker(early);
    const bool reporterShowedIt = [&] {
        QElapsedTimer clock;
        clock.start();
        while (shown.empty() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return !shown.empty();
    }();
    ASSERT_TRUE(reporterShowedIt) << "a report made before the main frame is kept, not lost";
    EXPECT_NE(std::string::npos, shown[0].message.find("AVANT"));
    EXPECT_EQ("10 X = 1 / 0", shown[0].markedLine);
    {
        CMainFrame frame;
        ASSERT_TRUE(frame.LoadFrame());
        programText during("10 Y = 2 / 0", "PENDANT");
        postFromWorker(during);
        EXPECT_EQ(1u, shown.size()) << "the worker went on before the report showed";
        QCoreApplication::processEvents();
        ASSERT_EQ(2u, shown.size()) << "the frame ran it (WM_USER+11)";
        EXPECT_NE(std::string::npos, shown[1].message.find("PENDANT"));
        frame.shutDown();
    }
    programText late("10 Z = 3 / 0", "APRES");
    postFromWorker(late);
    processEventsFor(700);
    EXPECT_EQ(2u, shown.size()) << "once the frame went, nothing shows";
    setScreensOverride(nullptr);
    registryClose();
}
