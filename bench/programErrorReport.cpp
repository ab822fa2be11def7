// The script error report of a long program (offscreen): from its making until it has shown and
// painted, the listing filled with every line, tabs expanded, and the error's line scrolled into
// sight. Beside it, the same lines put into a plain QListWidget of rows of one height in one call,
// shown and scrolled to its end: the baseline. Means over the iterations; "ratio" is the
// report's time over the plain list's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QStringList>

#include <chrono>
#include <cstdlib>
#include <string>

#include "base/gstr.h"
#include "ui/qt/dialog.h"
#include "ui/qt/qtlayer.h"
#include "platform/sound.h"
#include "ui/windows/programErrorDialog.h"

namespace {
using clockType = std::chrono::steady_clock;

double secondsSince(clockType::time_point start) { return std::chrono::duration<double>(clockType::now() - start).count(); }

std::string programOf(int lines)
{
    std::string program;
    program.reserve(static_cast<size_t>(lines) * 24);
    for (int line = 1; line <= lines; ++line)
        program += std::to_string(line) + "\tN = N + " + std::to_string(line % 97) + "\n";
    return program;
}

// The report rings the bell as it opens.
class silence : public gsoundOutput {
public:
    silence() : previous(gsoundOutput::install(this)) {}
    ~silence() override { gsoundOutput::install(previous); }
    bool playFile(const std::string&) override { return true; }
    void ringBell() override {}
    void beep(uint32_t, uint32_t) override {}
    void pause(uint32_t) override {}

private:
    gsoundOutput* previous;
};

void programErrorReport(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const std::string program = programOf(lines);
    const gstr text(program.data(), static_cast<int32_t>(program.size()));
    const int32_t error = static_cast<int32_t>(program.rfind('\n', program.size() - 2) + 3);
    silence quiet;
    double reportSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        clockType::time_point start = clockType::now();
        double shownAfter = 0;
        gdialog::setModalHook([&](gdialog& d) {
            QCoreApplication::processEvents();
            shownAfter = secondsSince(start);
            d.runCommand(1);
        });
        {
            CProgramErrorDialog report(gstr("Division by zero"), text, error);
            report.doModal();
        }
        gdialog::setModalHook(nullptr);
        reportSeconds += shownAfter;

        start = clockType::now();
        {
            QListWidget plain;
            plain.setUniformItemSizes(true);
            QStringList texts;
            texts.reserve(lines);
            for (int line = 1; line <= lines; ++line)
                texts.append(QString::fromStdString(std::to_string(line) + "   N = N + " + std::to_string(line % 97)));
            plain.addItems(texts);
            plain.show();
            plain.scrollToBottom();
            QCoreApplication::processEvents();
            plainSeconds += secondsSince(start);
        }
        state.SetIterationTime(shownAfter);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["report_ms"] = reportSeconds / runs * 1e3;
    state.counters["plainList_ms"] = plainSeconds / runs * 1e3;
    state.counters["ratio"] = reportSeconds / plainSeconds;
}
}

BENCHMARK(programErrorReport)->Arg(10000)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    gqtLayer::start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    gqtLayer::stop();
    benchmark::Shutdown();
    return 0;
}
