#pragma once
// What the benchmarks that run the console's windows (offscreen) share.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

#include "base/grequest.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"
#include "station/gstationReader.h"
#include "support/tempdir.h"
#include "ui/qt/qtlayer.h"
#include "ui/windows/mainFrame.h"

// One register change, as a device's reply would make it on the request-queue thread.
class changeRequest : public grequest {
public:
    changeRequest(gregister& reg, int32_t state) : reg(reg), state(state) {}
    void execute() override { reg.getBistateSupplement()->setState(state, 0, 1); }
    gregister& reg;
    int32_t state;
};

// The console's main frame, up and placed, with the station of that text open in it.
inline std::unique_ptr<CMainFrame> openBenchStation(isolatedEnvironment& env, const char* file, const std::string& text)
{
    auto frame = std::make_unique<CMainFrame>();
    if (!frame->LoadFrame())
        throw std::runtime_error("main frame");
    frame->restorePlacement();
    const std::string path = env.dir().write(file, text);
    if (openStationFile(gstr(path.c_str())) != 0)
        throw std::runtime_error("station");
    QCoreApplication::processEvents();
    return frame;
}

// Runs the benchmarks with Qt offscreen and the window layer up. What they measure is made once
// Qt runs and goes before it stops; each object is reached through its pointer meanwhile.
template <class... underTest>
int runWindowBenchmarks(int argc, char** argv, underTest*&... reached)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    gqtLayer::start();
    benchmark::Initialize(&argc, argv);
    {
        std::tuple<underTest...> made;
        std::apply([&](underTest&... each) { ((reached = &each), ...); }, made);
        benchmark::RunSpecifiedBenchmarks();
        ((reached = nullptr), ...);
    }
    gqtLayer::stop();
    benchmark::Shutdown();
    return 0;
}
