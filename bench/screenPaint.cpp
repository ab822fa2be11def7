// One whole paint of a screen of 1,000 rectangle indicators in its window (Qt's offscreen
// platform): the view draws every indicator into its surface and the window repaints itself
// from it. Beside it, a plain QWidget of the same size whose paint event draws the same 1,000
// rectangles with QPainter, and the indicators drawn alone into an image of the screen's size
// (no window). CPU time a paint; the aim is the screen's paint within twice the plain widget's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/windowBench.h"
#include "definition/gstationReader.h"
#include "definition/gstationSequence.h"
#include "platform/qt/painter.h"
#include "platform/qt/qtlayer.h"
#include "platform/registry.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterTable.h"
#include "screens/gdrawContext.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"
#include "support/tempdir.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/screenView.h"

namespace {
constexpr int indicatorCount = 1000;
constexpr int columns = 40;
constexpr int screenWidth = 1000, screenHeight = 500;

// The inclusive corners of the i-th rectangle.
QRect cell(int i)
{
    const int x = (i % columns) * 25, y = (i / columns) * 20;
    return QRect(QPoint(x, y), QPoint(x + 20, y + 15));
}

std::string stationText()
{
    std::string text;
    for (int i = 0; i < indicatorCount; ++i)
        text += "BISTATE_REG B" + std::to_string(i) + "\nEND\n";
    text += "SCREEN VUE\n    BOUNDS 0,0," + std::to_string(screenWidth - 1) + "," + std::to_string(screenHeight - 1) +
            "\n    SHOW YES\n";
    for (int i = 0; i < indicatorCount; ++i) {
        const QRect r = cell(i);
        text += "    BISTATE_IND RECTANGLE\n        BOUNDS " + std::to_string(r.left()) + "," + std::to_string(r.top()) +
                "," + std::to_string(r.right()) + "," + std::to_string(r.bottom()) + "\n        REGISTER B" +
                std::to_string(i) +
                "\n        OFF_STATE\n            LINE_STYLE SOLID, 1, 00-00-00\n"
                "            FILL_STYLE COLOR, 00-C0-00\n        END\n"
                "        ON_STATE\n            LINE_STYLE SOLID, 1, 00-00-00\n"
                "            FILL_STYLE COLOR, FF-00-00\n        END\n    END\n";
    }
    return text + "END\n";
}

// Every other register on, so that the paint draws both looks.
bool isOn(int i) { return i % 2 == 1; }

class plainWidget : public QWidget {
public:
    plainWidget() { resize(screenWidth, screenHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        for (int i = 0; i < indicatorCount; ++i) {
            p.setBrush(isOn(i) ? QColor(0xFF, 0, 0) : QColor(0, 0xC0, 0));
            p.drawRect(cell(i).adjusted(0, 0, -1, -1));
        }
    }
};

struct consoleUnderTest {
    consoleUnderTest()
    {
        registryClose();
        frame = openBenchStation(env, "bench.stn", stationText());
        for (int i = 0; i < indicatorCount; ++i)
            if (isOn(i))
                gregisterTable.findElement(gstr(("B" + std::to_string(i)).c_str()))->getBistateSupplement()->setState(1, 0, 1);
        while (gqtLayer::queuedCount() > 0)
            QCoreApplication::processEvents();
        screen = screenTable.findElement(gstr("VUE"));
        view = screen ? dynamic_cast<CScreenView*>(screen->window.window) : nullptr;
        if (!view || !view->qwidget())
            throw std::runtime_error("screen window");
        // Room for the whole screen in the window.
        frame->moveWindow({0, 0, 1280, 800});
        view->resizeParentToFit();
        QCoreApplication::processEvents();
        const grect client = view->clientRect();
        if (!view->qwidget()->isVisible() || client.width() < screenWidth || client.height() < screenHeight)
            throw std::runtime_error("the window does not show the whole screen");
    }
    ~consoleUnderTest()
    {
        closeStation();
        frame.reset();
        QCoreApplication::processEvents();
        registryClose();
    }

    isolatedEnvironment env;
    std::unique_ptr<CMainFrame> frame;
    gscreen* screen = nullptr;
    CScreenView* view = nullptr;
};

consoleUnderTest* console = nullptr;

// The whole screen drawn again and the window painted at once.
void screenWindow(benchmark::State& state)
{
    QWidget& widget = *console->view->qwidget();
    for (auto _ : state) {
        console->view->redraw(nullptr);
        widget.repaint();
    }
    state.SetItemsProcessed(state.iterations() * indicatorCount);
}

void plainQPainter(benchmark::State& state)
{
    plainWidget widget;
    widget.show();
    QCoreApplication::processEvents();
    for (auto _ : state)
        widget.repaint();
    state.SetItemsProcessed(state.iterations() * indicatorCount);
}

// The indicators' drawing alone, into an image of the screen's size.
void indicatorsOnly(benchmark::State& state)
{
    gimageContext image(screenWidth, screenHeight);
    for (auto _ : state) {
        gdrawContext context(image.dc());
        console->screen->drawIndicators(context);
    }
    state.SetItemsProcessed(state.iterations() * indicatorCount);
}
}

BENCHMARK(plainQPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(screenWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(indicatorsOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv, console);
}
