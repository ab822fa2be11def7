// One blink phase of a screen of 1,000 register indicators in alarm, drawn into a recording
// device context: BISTATE_IND beside MULTISTATE_IND (the baseline), both with ELLIPSE drawings
// for the off, on and blink looks. The blink thread draws such a phase every blink interval on
// every screen in alarm, so a bistate indicator must cost no more than a multistate one.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "platform/registry.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "screens/gblinkThread.h"
#include "screens/gdrawContext.h"
#include "screens/gindObject.h"
#include "screens/gscreen.h"
#include "support/keywordLines.h"
#include "support/recordingContext.h"
#include "support/tempdir.h"

namespace {

// Throws on an unexpected answer, which ends the run instead of timing a screen that is only
// partly built.
void expect(int answer, int wanted, const char* what)
{
    if (answer != wanted)
        throw std::runtime_error(std::string(what) + ": answer " + std::to_string(answer));
}

// The lines of one state block, from its keyword to its own END. The keyword's argument is left
// empty, and a caller that needs a value there writes it into the first line.
keywordLines ellipseState(int32_t keyword, const char* fill)
{
    return {{keyword, ""}, {kwLINE_STYLE, "SOLID, 1, 00-00-00"}, {kwFILL_STYLE, std::string("COLOR, ") + fill}, {kwEND, ""}};
}

// A screen of indicators on registers in unacknowledged alarm, each on a register of its own.
gscreen& alarmScreen(int64_t count, bool bistate)
{
    auto* screen = dynamic_cast<gscreen*>(screenType.createObject(gstr(bistate ? "Bistate" : "Multistate")));
    // Cells are 50 apart, 40 to a row, so 1,000 indicators take 25 rows and end at 1990 by 1240,
    // inside these bounds.
    expect(screen->setAttribute(kwBOUNDS, gstr("0,0,2000,2000")), setter::accepted, "screen");
    for (int64_t i = 0; i < count; ++i) {
        const std::string name = (bistate ? "B" : "D") + std::to_string(i);
        auto* reg =
            dynamic_cast<gregister*>((bistate ? bistateRegisterType : digitalRegisterType).createObject(gstr(name.c_str())));
        keywordLines block{{kwLEVEL, "ALARM"}};
        if (!bistate)
            block.push_back({kwALARM_VALUES, "1"});
        block.push_back({kwEND, ""});
        // END completes a register's block. The indicator's END below is merely accepted, because
        // the screen's own block stays open until the last indicator is in.
        expect(feed(*reg, block), setter::complete, "register");

        // Indicator 41 falls in column 1 of row 1: x = 50, y = 50, bounds 50,50,90,90.
        const int32_t x = static_cast<int32_t>(i % 40) * 50, y = static_cast<int32_t>(i / 40) * 50;
        const std::string bounds =
            std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(x + 40) + "," + std::to_string(y + 40);
        keywordLines indicator{{bistate ? kwBISTATE_IND : kwMULTISTATE_IND, "ELLIPSE"}, {kwBOUNDS, bounds}, {kwREGISTER, name}};
        for (const auto& [keyword, fill] :
             {std::pair{bistate ? kwOFF_STATE : kwSTATE, "00-C0-00"}, std::pair{bistate ? kwON_STATE : kwSTATE, "FF-00-00"},
              std::pair{kwBLINK_STATE, "FF-FF-00"}}) {
            keywordLines state = ellipseState(keyword, fill);
            // Both multistate looks share one keyword, so the fill's first character picks the
            // value: 00-C0-00 gives state 0, FF-00-00 gives state 1, the alarm value set above. A
            // new fill colour must keep to this.
            if (!bistate && keyword == kwSTATE)
                state.front().second = fill[0] == '0' ? "0" : "1";
            indicator.insert(indicator.end(), state.begin(), state.end());
        }
        indicator.push_back({kwEND, ""});
        expect(feed(*screen, indicator), setter::accepted, "indicator");

        if (bistate)
            reg->getBistateSupplement()->setState(1, 1, 0);
        else
            reg->getDigitalSupplement()->setValue(1, valueChange::fresh);
        // Without an unacknowledged alarm the benchmark would not measure the case it is meant
        // for.
        if (!reg->isUnacknowledgedAlarm())
            throw std::runtime_error("a register is not in alarm");
    }
    expect(screen->setAttribute(kwEND, gstr("")), setter::complete, "screen end");
    return *screen;
}

// Builds the screen outside the timed loop, so only the drawing counts.
void drawBlinkPhase(benchmark::State& state, bool bistate)
{
    isolatedEnvironment env;
    registryClose();
    gscreen& screen = alarmScreen(state.range(0), bistate);
    blinkPhase = 1;
    // A fresh context for each pass keeps the recorded calls from piling up across iterations.
    for (auto _ : state) {
        recordingContext dc;
        gdrawContext context(dc);
        screen.drawIndicators(context);
        benchmark::DoNotOptimize(dc.calls.data());
    }
    // Counts indicators, not screens: 10 iterations of 1,000 make 10,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    blinkPhase = 0;
    // Google Benchmark may call this function repeatedly in one process, and each call creates the
    // same names again, so the tables are emptied first.
    emptyStationTables();
    registryClose();
}

void bistateAlarmPhase(benchmark::State& state) { drawBlinkPhase(state, true); }
void multistateAlarmPhase(benchmark::State& state) { drawBlinkPhase(state, false); }

}

// The argument arrives as range(0), the number of indicators.
BENCHMARK(multistateAlarmPhase)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(bistateAlarmPhase)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
