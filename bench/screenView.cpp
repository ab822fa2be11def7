// 10,000 register changes through the request queue to a screen of 500 bistate indicators: the
// request-queue thread queues each change's area and posts the lists after each request, the
// screen view redraws exactly those areas off screen and the window repaints them (Qt's
// offscreen platform). Beside it, the same changes with no window attached: the model's own
// cost, the baseline. Changes per second; the aim is at least 50,000 with the window.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/grequest.h"
#include "bench/windowBench.h"
#include "platform/registry.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterTable.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/tempdir.h"
#include "ui/qt/qtlayer.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/screenDoc.h"

namespace {
constexpr int indicatorCount = 500;
constexpr int changeCount = 10000;

std::string stationText()
{
    std::string text;
    for (int i = 0; i < indicatorCount; ++i)
        text += "BISTATE_REG B" + std::to_string(i) + "\nEND\n";
    text += "SCREEN VUE\n    BOUNDS 0,0,999,499\n    SHOW YES\n";
    for (int i = 0; i < indicatorCount; ++i) {
        const int x = (i % 25) * 40, y = (i / 25) * 25;
        text += "    BISTATE_IND RECTANGLE\n        BOUNDS " + std::to_string(x) + "," + std::to_string(y) + "," +
                std::to_string(x + 35) + "," + std::to_string(y + 20) + "\n        REGISTER B" + std::to_string(i) +
                "\n        OFF_STATE\n            LINE_STYLE SOLID, 1, 00-00-00\n"
                "            FILL_STYLE COLOR, 00-C0-00\n        END\n"
                "        ON_STATE\n            LINE_STYLE SOLID, 1, 00-00-00\n"
                "            FILL_STYLE COLOR, FF-00-00\n        END\n    END\n";
    }
    return text + "END\n";
}

class lastRequest : public grequest {
public:
    explicit lastRequest(std::atomic<bool>& done) : done(done) {}
    void execute() override { done = true; }
    std::atomic<bool>& done;
};

struct consoleUnderTest {
    consoleUnderTest()
    {
        registryClose();
        frame = openBenchStation(env, "bench.stn", stationText());
        for (int i = 0; i < indicatorCount; ++i)
            registers[i] = gregisterTable.findElement(gstr(("B" + std::to_string(i)).c_str()));
    }
    ~consoleUnderTest()
    {
        closeStation();
        frame.reset();
        QCoreApplication::processEvents();
        registryClose();
    }
    // The changes, then until every posted list is redrawn and painted.
    void run(int round)
    {
        std::atomic<bool> done{false};
        for (int i = 0; i < changeCount; ++i)
            (new changeRequest(*registers[i % indicatorCount], (i / indicatorCount + round) % 2))
                ->queue(grequestWait::senderGoesOn);
        (new lastRequest(done))->queue(grequestWait::senderGoesOn);
        while (!done || gqtLayer::queuedCount() > 0)
            QCoreApplication::processEvents();
        frame->updateWindow();
    }

    isolatedEnvironment env;
    std::unique_ptr<CMainFrame> frame;
    gregister* registers[indicatorCount] = {};
};

consoleUnderTest* console = nullptr;

void changes(benchmark::State& state, bool withWindow)
{
    gscreen* screen = screenTable.findElement(gstr("VUE"));
    if (!withWindow)
        screenDocumentTemplate.closeAllDocuments();
    else if (!screen->window.window)
        screen->show();
    QCoreApplication::processEvents();
    int round = 0;
    for (auto _ : state)
        console->run(++round);
    state.counters["changes/s"] = benchmark::Counter(static_cast<double>(changeCount) * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
}

BENCHMARK_CAPTURE(changes, screenWindow, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(changes, noWindow, false)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv, console); }
