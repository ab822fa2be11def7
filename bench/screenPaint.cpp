// One whole paint of a screen of 1,000 indicators in its window (Qt's offscreen platform): the
// view draws every indicator into its surface and the window repaints itself from it. Two
// screens: 1,000 rectangles (RECTANGLE) and 1,000 value texts (DIGITAL_IND, a number in bold
// 10-point Sans Serif, aligned right). Beside each, a plain QWidget of the same size whose paint
// event draws the same 1,000 rectangles or texts with QPainter (one font, made once), and the
// indicators drawn alone into an image of the screen's size (no window). CPU time a paint; the
// aim is the screen's paint within twice the plain widget's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/pageFaults.h"
#include "bench/windowBench.h"
#include "platform/registry.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterTable.h"
#include "screens/gdrawContext.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/tempdir.h"
#include "ui/qt/painter.h"
#include "ui/qt/qtlayer.h"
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

// The value shown by the i-th text: numbers of one to four digits.
uint32_t valueOf(int i) { return static_cast<uint32_t>(i * 37 % 10000); }

std::string stationText()
{
    std::string text;
    for (int i = 0; i < indicatorCount; ++i)
        text += "BISTATE_REG B" + std::to_string(i) + "\nEND\nDIGITAL_REG D" + std::to_string(i) + "\nEND\n";
    text += "SCREEN TEXTES\n    BOUNDS 0,0," + std::to_string(screenWidth - 1) + "," + std::to_string(screenHeight - 1) +
            "\n    SHOW YES\n";
    for (int i = 0; i < indicatorCount; ++i) {
        const QRect r = cell(i);
        text += "    DIGITAL_IND\n        BOUNDS " + std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
                std::to_string(r.right()) + "," + std::to_string(r.bottom()) + "\n        REGISTER D" + std::to_string(i) +
                "\n        OFF_STYLE SANS SERIF, BOLD, 10, RIGHT, 00-00-00\n    END\n";
    }
    text += "END\n";
    text += "SCREEN VUE\n    BOUNDS 0,0," + std::to_string(screenWidth - 1) + "," + std::to_string(screenHeight - 1) +
            "\n    SHOW YES\n";
    for (int i = 0; i < indicatorCount; ++i) {
        const QRect r = cell(i);
        text += "    BISTATE_IND RECTANGLE\n        BOUNDS " + std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
                std::to_string(r.right()) + "," + std::to_string(r.bottom()) + "\n        REGISTER B" + std::to_string(i) +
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

// The same 1,000 numbers, each right-aligned in its cell.
class plainTextWidget : public QWidget {
public:
    plainTextWidget()
    {
        resize(screenWidth, screenHeight);
        font.setPixelSize(13);
        font.setBold(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        p.setFont(font);
        for (int i = 0; i < indicatorCount; ++i)
            p.drawText(cell(i), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, QString::number(valueOf(i)));
    }

private:
    QFont font{QStringLiteral("Sans Serif")};
};

struct consoleUnderTest {
    consoleUnderTest()
    {
        registryClose();
        frame = openBenchStation(env, "bench.stn", stationText());
        for (int i = 0; i < indicatorCount; ++i) {
            if (isOn(i))
                gregisterTable.findElement(gstr(("B" + std::to_string(i)).c_str()))->getBistateSupplement()->setState(1, 0, 1);
            gregisterTable.findElement(gstr(("D" + std::to_string(i)).c_str()))
                ->getDigitalSupplement()
                ->setValue(valueOf(i), valueChange::restored);
        }
        while (gqtLayer::queuedCount() > 0)
            QCoreApplication::processEvents();
        // Room for the whole screen in each window.
        frame->moveWindow({0, 0, 1280, 800});
        for (auto [name, shown] : {std::pair{"VUE", &view}, std::pair{"TEXTES", &texts}}) {
            gscreen* s = screenTable.findElement(gstr(name));
            *shown = s ? dynamic_cast<CScreenView*>(s->window.window) : nullptr;
            if (!*shown || !(*shown)->qwidget())
                throw std::runtime_error(std::string("screen window ") + name);
            (*shown)->resizeParentToFit();
        }
        screen = screenTable.findElement(gstr("VUE"));
        textScreen = screenTable.findElement(gstr("TEXTES"));
        QCoreApplication::processEvents();
        for (CScreenView* shown : {view, texts}) {
            const grect client = shown->clientRect();
            if (!shown->qwidget()->isVisible() || client.width() < screenWidth || client.height() < screenHeight)
                throw std::runtime_error("a window does not show its whole screen");
        }
    }
    // The view's window in front, so that nothing covers what it paints.
    static void bringForward(CScreenView& shown)
    {
        for (QWidget* w = shown.qwidget(); w; w = w->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
                sub->mdiArea()->setActiveSubWindow(sub);
                sub->raise();
            }
        QCoreApplication::processEvents();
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
    gscreen* textScreen = nullptr;
    CScreenView* view = nullptr;
    CScreenView* texts = nullptr;
};

consoleUnderTest* console = nullptr;

// The whole screen drawn again and the window painted at once.
void paintScreen(benchmark::State& state, CScreenView& view)
{
    consoleUnderTest::bringForward(view);
    QWidget& widget = *view.qwidget();
    pageFaultCount faults;
    for (auto _ : state) {
        faults.start();
        view.redraw(nullptr);
        widget.repaint();
        faults.stop();
    }
    state.SetItemsProcessed(state.iterations() * indicatorCount);
    faults.report(state);
}

void screenWindow(benchmark::State& state) { paintScreen(state, *console->view); }
void screenWindowTexts(benchmark::State& state) { paintScreen(state, *console->texts); }

template <class widgetType>
void paintPlain(benchmark::State& state)
{
    widgetType widget;
    widget.show();
    QCoreApplication::processEvents();
    pageFaultCount faults;
    for (auto _ : state) {
        faults.start();
        widget.repaint();
        faults.stop();
    }
    state.SetItemsProcessed(state.iterations() * indicatorCount);
    faults.report(state);
}

void plainQPainter(benchmark::State& state) { paintPlain<plainWidget>(state); }
void plainQPainterTexts(benchmark::State& state) { paintPlain<plainTextWidget>(state); }

// The indicators' drawing alone, into an image of the screen's size.
void drawAlone(benchmark::State& state, gscreen& screen)
{
    gimageContext image(screenWidth, screenHeight);
    for (auto _ : state) {
        gdrawContext context(image.dc());
        screen.drawIndicators(context);
    }
    state.SetItemsProcessed(state.iterations() * indicatorCount);
}

void indicatorsOnly(benchmark::State& state) { drawAlone(state, *console->screen); }
void indicatorsOnlyTexts(benchmark::State& state) { drawAlone(state, *console->textScreen); }
}

BENCHMARK(plainQPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(screenWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(indicatorsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(plainQPainterTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(screenWindowTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(indicatorsOnlyTexts)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv, console); }
