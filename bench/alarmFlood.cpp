// An alarm flood: 1,000 alarm registers on a screen, each change journaled, so that every change
// brings a journal line to the log window and an area to the screen's window (Qt's offscreen
// platform). Two loads:
//   burst  10,000 changes queued at once; the time until both windows have painted the last of
//          them (the log window's last line, the screen's last areas), and the user-interface
//          thread's CPU until then;
//   flood  1,000 changes a second for 3 seconds; the screen's paints a second and the longest
//          time between two of them while the changes come, the user-interface thread's CPU a
//          second, and how long the windows take to catch up once the changes stop.
// Beside each, a plain QWidget doing the same drawing: the same rectangles changed from a
// worker thread, one queued call a change (update of the rectangle, the line appended to a
// second widget that draws the newest lines), painted by Qt as it coalesces updates.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/grequest.h"
#include "base/plog.h"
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
#include "ui/windows/screenView.h"

namespace {
constexpr int registerCount = 1000;
constexpr int columns = 40;
constexpr int cellWidth = 25, cellHeight = 20;
constexpr int burstChanges = 10000;
constexpr int floodRate = 1000; // changes a second
constexpr int floodSeconds = 3;
constexpr qint64 quietMs = 150; // no paint for this long: the windows have caught up

QRect cell(int i) { return QRect((i % columns) * cellWidth, (i / columns) * cellHeight, cellWidth - 3, cellHeight - 4); }

std::string stationText()
{
    std::string text;
    for (int i = 0; i < registerCount; ++i)
        text += "BISTATE_REG A" + std::to_string(i) + "\n    LEVEL ALARM\nEND\n";
    const int rows = (registerCount + columns - 1) / columns;
    text += "SCREEN FLOT\n    BOUNDS 0,0," + std::to_string(columns * cellWidth - 1) + "," +
            std::to_string(rows * cellHeight - 1) + "\n    SHOW YES\n";
    for (int i = 0; i < registerCount; ++i) {
        const QRect r = cell(i);
        text += "    BISTATE_IND RECTANGLE\n        BOUNDS " + std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
                std::to_string(r.right()) + "," + std::to_string(r.bottom()) + "\n        REGISTER A" + std::to_string(i) +
                "\n        OFF_STATE\n            LINE_STYLE SOLID, 1, 00-00-00\n"
                "            FILL_STYLE COLOR, 00-C0-00\n        END\n"
                "        ON_STATE\n            LINE_STYLE SOLID, 1, 00-00-00\n"
                "            FILL_STYLE COLOR, FF-00-00\n        END\n"
                "        BLINK_STATE\n            LINE_STYLE SOLID, 1, 00-00-00\n"
                "            FILL_STYLE COLOR, FF-00-00\n        END\n    END\n";
    }
    return text + "END\n";
}

int64_t threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// Watches the paints of the windows that show the changes, on the user-interface thread.
class paintWatch : public QObject {
public:
    void watch(QWidget* w, bool screen)
    {
        w->installEventFilter(this);
        (screen ? screenWidget : logWidget) = w;
    }
    void reset(const QElapsedTimer& c)
    {
        clock = &c;
        screenPaints = logPaints = 0;
        lastPaintMs = lastScreenPaintMs = -1;
        longestGapMs = 0;
        gapsUntilMs = 1 << 30;
        cpuAtLastPaint = threadCpuNs();
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && clock && !grabbing) {
            const qint64 now = clock->elapsed();
            if (o == screenWidget) {
                ++screenPaints;
                if (lastScreenPaintMs >= 0 && now <= gapsUntilMs)
                    longestGapMs = std::max(longestGapMs, now - lastScreenPaintMs);
                lastScreenPaintMs = now;
            } else if (o == logWidget) {
                ++logPaints;
            }
            lastPaintMs = now;
            cpuAtLastPaint = threadCpuNs();
        }
        return false;
    }

    QWidget* screenWidget = nullptr;
    QWidget* logWidget = nullptr;
    const QElapsedTimer* clock = nullptr;
    bool grabbing = false;
    int screenPaints = 0, logPaints = 0;
    qint64 lastPaintMs = -1, lastScreenPaintMs = -1, longestGapMs = 0, gapsUntilMs = 0;
    int64_t cpuAtLastPaint = 0;
};

struct runFigures {
    double shownMs = 0;  // until the last paint that the changes caused
    double uiCpuMs = 0;  // the user-interface thread's CPU until then
    double floodFps = 0; // the screen's paints a second while the changes came
    double longestGapMs = 0;
    double floodCpuMsPerS = 0;
    double catchUpMs = 0; // from the last change made until the last paint
    int logPaints = 0;
};

// What a run's watch saw: cpuStart and cpuAtFeedEnd are the thread's CPU at the start and when
// the last change was made, lastMadeMs that time.
runFigures figuresOf(const paintWatch& watch, int64_t cpuStart, int64_t cpuAtFeedEnd, qint64 lastMadeMs)
{
    runFigures f;
    f.shownMs = static_cast<double>(watch.lastPaintMs);
    f.uiCpuMs = static_cast<double>(watch.cpuAtLastPaint - cpuStart) / 1e6;
    const double feedSeconds = std::max(static_cast<double>(lastMadeMs) / 1000.0, 1e-3);
    f.floodFps = watch.screenPaints / feedSeconds;
    f.longestGapMs = static_cast<double>(watch.longestGapMs);
    f.floodCpuMsPerS = static_cast<double>(cpuAtFeedEnd - cpuStart) / 1e6 / feedSeconds;
    f.catchUpMs = static_cast<double>(watch.lastPaintMs - lastMadeMs);
    f.logPaints = watch.logPaints;
    return f;
}

// Runs the event loop until done() holds and nothing painted for quietMs.
void runUntilQuiet(paintWatch& watch, const QElapsedTimer& clock, const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!done())
            return;
        const qint64 last = watch.lastPaintMs;
        if (clock.elapsed() - std::max<qint64>(last, 0) >= quietMs)
            loop.quit();
    });
    check.start();
    loop.exec();
}

// Paces changes from a worker thread: all at once (rate 0), or rate a second.
template <typename makeChange>
std::thread feeder(int count, int rate, std::atomic<qint64>& lastMadeMs, const QElapsedTimer& clock, makeChange make)
{
    return std::thread([=, &lastMadeMs, &clock] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            if (rate > 0)
                std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t{1000000} * i / rate));
            make(i);
        }
        lastMadeMs = clock.elapsed();
    });
}

// ---- the console ----

// The burst's last request: an entry of its own, so that the log window's last line tells that
// every entry before it arrived.
class lastRequest : public grequest {
public:
    lastRequest(std::atomic<bool>& done, std::string marker) : done(done), marker(std::move(marker)) {}
    void execute() override
    {
        plog::write(gstr(marker.c_str()), plogKind::ordinary, plogWindow::shown, plogReach::local);
        done = true;
    }
    std::atomic<bool>& done;
    std::string marker;
};

struct consoleUnderTest {
    consoleUnderTest()
    {
        registryClose();
        if (plog::open(gfileName(env.dir().file("flot.log").c_str())) == 0)
            throw std::runtime_error("journal");
        frame = openBenchStation(env, "flot.stn", stationText());
        for (int i = 0; i < registerCount; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "A%d", i);
            registers[i] = gregisterTable.findElement(gstr(name));
        }
        gscreen* screen = screenTable.findElement(gstr("FLOT"));
        if (!screen->window.window)
            screen->show();
        QCoreApplication::processEvents();
        view = dynamic_cast<CScreenView*>(screen->window.window);
        if (!view || !view->qwidget() || !frame->logWindow().qwidget())
            throw std::runtime_error("windows");
        // The whole screen in sight: a window system paints nothing of a part that the frame
        // hides, so changes there would show as a time without paints.
        frame->moveWindow({0, 0, 1280, 900});
        view->resizeParentToFit();
        QCoreApplication::processEvents();
        const QRect seen = view->qwidget()->visibleRegion().boundingRect();
        if (seen.width() < view->totalSize().cx || seen.height() < view->totalSize().cy)
            throw std::runtime_error("the screen does not fit its window");
        watch.watch(view->qwidget(), true);
        watch.watch(frame->logWindow().qwidget(), false);
    }
    ~consoleUnderTest()
    {
        closeStation();
        frame.reset();
        QCoreApplication::processEvents();
        plog::close();
        registryClose();
    }

    // Whether the screen shows every register's state: red on, green off.
    bool screenShowsStates()
    {
        watch.grabbing = true;
        const QImage shown = view->qwidget()->grab().toImage();
        watch.grabbing = false;
        const QPoint scroll(view->scrollPosition().x, view->scrollPosition().y);
        for (int i = 0; i < registerCount; ++i) {
            const QPoint at = cell(i).center() - scroll;
            if (!shown.rect().contains(at))
                continue;
            const QColor c = shown.pixelColor(at);
            const bool on = registers[i]->state.load() != 0;
            if (on ? c != QColor(255, 0, 0) : c != QColor(0, 192, 0))
                return false;
        }
        return true;
    }

    bool logShows(const std::string& marker)
    {
        CLogWindow& log = frame->logWindow();
        return log.lineCount() > 0 && log.line(log.lineCount() - 1).message == gstr(marker.c_str());
    }

    runFigures run(int count, int rate)
    {
        ++round;
        const std::string marker = "fin du flot " + std::to_string(round);
        QElapsedTimer clock;
        std::atomic<bool> done{false};
        std::atomic<qint64> lastMadeMs{-1};
        clock.start();
        watch.reset(clock);
        const int64_t cpuStart = threadCpuNs();
        int64_t cpuAtFeedEnd = 0;
        const int base = round;
        std::thread feed = feeder(count, rate, lastMadeMs, clock, [this, base](int i) {
            (new changeRequest(*registers[i % registerCount], (i / registerCount + base) % 2))->queue(grequestWait::senderGoesOn);
        });
        runUntilQuiet(watch, clock, [&] {
            if (lastMadeMs >= 0 && cpuAtFeedEnd == 0) {
                cpuAtFeedEnd = threadCpuNs();
                watch.gapsUntilMs = lastMadeMs;
                (new lastRequest(done, marker))->queue(grequestWait::senderGoesOn);
            }
            return done && gqtLayer::queuedCount() == 0 && logShows(marker);
        });
        feed.join();
        if (!screenShowsStates())
            throw std::runtime_error("the screen does not show the last states");
        return figuresOf(watch, cpuStart, cpuAtFeedEnd, lastMadeMs);
    }

    isolatedEnvironment env;
    std::unique_ptr<CMainFrame> frame;
    CScreenView* view = nullptr;
    gregister* registers[registerCount] = {};
    paintWatch watch;
    int round = 0;
};

// ---- a plain QWidget doing the same drawing ----

class plainGrid : public QWidget {
public:
    plainGrid()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        states.fill(0);
    }
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), palette().window());
        p.setPen(Qt::black);
        for (int i = 0; i < registerCount; ++i) {
            const QRect r = cell(i);
            if (!e->rect().intersects(r))
                continue;
            p.setBrush(states[i] ? QColor(255, 0, 0) : QColor(0, 192, 0));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    std::array<int, registerCount> states;
};

class plainLog : public QWidget {
public:
    plainLog() { setAttribute(Qt::WA_OpaquePaintEvent); }
    void add(QString line, bool alarm)
    {
        lines.push_back({std::move(line), alarm});
        if (lines.size() > 100)
            lines.pop_front();
        update();
    }
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), Qt::white);
        const int h = fontMetrics().height();
        const int shown = std::min<int>(static_cast<int>(lines.size()), height() / h);
        QFont bold = font();
        bold.setBold(true);
        for (int k = 0; k < shown; ++k) {
            const auto& l = lines[lines.size() - shown + k];
            p.setFont(l.second ? bold : font());
            p.setPen(l.second ? Qt::red : Qt::black);
            p.drawText(2, k * h + fontMetrics().ascent(), l.first);
        }
    }
    std::deque<std::pair<QString, bool>> lines;
};

struct plainUnderTest {
    plainUnderTest()
    {
        top.resize(columns * cellWidth, 640);
        grid = new plainGrid;
        grid->setParent(&top);
        grid->setGeometry(0, 0, columns * cellWidth, 500);
        log = new plainLog;
        log->setParent(&top);
        log->setGeometry(0, 510, columns * cellWidth, 120);
        top.show();
        QCoreApplication::processEvents();
        watch.watch(grid, true);
        watch.watch(log, false);
    }

    runFigures run(int count, int rate)
    {
        ++round;
        QElapsedTimer clock;
        std::atomic<int> handled{0};
        std::atomic<qint64> lastMadeMs{-1};
        clock.start();
        watch.reset(clock);
        const int64_t cpuStart = threadCpuNs();
        int64_t cpuAtFeedEnd = 0;
        const int base = round;
        QPointer<plainGrid> g = grid;
        QPointer<plainLog> l = log;
        std::thread feed = feeder(count, rate, lastMadeMs, clock, [g, l, base, &handled](int i) {
            const int index = i % registerCount, state = (i / registerCount + base) % 2;
            const QString line = QStringLiteral("14/12/2026 11:00:00 - ") +
                                 (state ? QStringLiteral("Alarme A") : QStringLiteral("Fin d'alarme A")) + QString::number(index);
            QMetaObject::invokeMethod(
                g.data(),
                [g, l, index, state, line, &handled] {
                    g->states[static_cast<size_t>(index)] = state;
                    g->update(cell(index));
                    l->add(line, state != 0);
                    ++handled;
                },
                Qt::QueuedConnection);
        });
        runUntilQuiet(watch, clock, [&] {
            if (lastMadeMs >= 0 && cpuAtFeedEnd == 0) {
                cpuAtFeedEnd = threadCpuNs();
                watch.gapsUntilMs = lastMadeMs;
            }
            return handled == count;
        });
        feed.join();
        return figuresOf(watch, cpuStart, cpuAtFeedEnd, lastMadeMs);
    }

    QWidget top;
    plainGrid* grid = nullptr;
    plainLog* log = nullptr;
    paintWatch watch;
    int round = 0;
};

consoleUnderTest* console = nullptr;
plainUnderTest* plain = nullptr;

// Counters as the median run leaves them: each run sets them, Google Benchmark keeps the last,
// so the figures of every run are also printed as they come.
template <typename under>
void report(benchmark::State& state, under& u, bool burst)
{
    runFigures f;
    for (auto _ : state) {
        f = burst ? u.run(burstChanges, 0) : u.run(floodRate * floodSeconds, floodRate);
        state.SetIterationTime(f.shownMs / 1000.0);
    }
    if (burst) {
        state.counters["shown_ms"] = f.shownMs;
        state.counters["ui_cpu_ms"] = f.uiCpuMs;
    } else {
        state.counters["screen_fps"] = f.floodFps;
        state.counters["longest_gap_ms"] = f.longestGapMs;
        state.counters["ui_cpu_ms_per_s"] = f.floodCpuMsPerS;
        state.counters["catch_up_ms"] = f.catchUpMs;
    }
    state.counters["log_paints"] = f.logPaints;
}

void burst(benchmark::State& state, bool withConsole)
{
    if (withConsole)
        report(state, *console, true);
    else
        report(state, *plain, true);
}

void flood(benchmark::State& state, bool withConsole)
{
    if (withConsole)
        report(state, *console, false);
    else
        report(state, *plain, false);
}
}

BENCHMARK_CAPTURE(burst, console, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(burst, plainQWidget, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(flood, console, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(flood, plainQWidget, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv, console, plain); }
