// Reading and opening stations of 1,000 to 100,000 bistate registers, one register in ten with
// settings stored by an operator (a name, an ON text, a mask). Each register's block reads its
// settings at its "END", so the time per register must stay flat as the station grows: no
// register may cost a rewrite or a re-parse of the settings.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "platform/registry.h"
#include "platform/registryfile.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/tempdir.h"

namespace {

std::string registerName(int64_t i) { return "Pompe " + std::to_string(i); }

std::string stationText(int64_t registers)
{
    std::string text;
    text.reserve(static_cast<size_t>(registers) * 120);
    for (int64_t i = 0; i < registers; ++i) {
        text.append("BISTATE_REG \"").append(registerName(i)).append("\"\n");
        text.append("    TITLE \"Pompe de relevage ").append(std::to_string(i)).append("\"\n");
        text.append(i % 3 == 0 ? "    LEVEL LATCHING ALARM\n" : "    LEVEL ALARM\n");
        text.append("    SET_TITLE YES\n    SET_LOG_STRINGS YES\n    ASK_MASK NO\n");
        text.append("    OFF_LOG_STR \"^1 revenue à la normale\"\nEND\n");
    }
    return text;
}

// The operator's settings of one register in ten, written in one go as the settings file
// (writing them one by one would rewrite the file each time).
void storeSettings(const std::string& stationFile, int64_t registers)
{
    registryClose();
    registryNode root;
    registryNode* key = &root;
    for (const char* name : {"SOFTWARE", "MORVIK Communications Inc.", "M.O.R.V.I.K.", "Register Data"}) {
        key->children.push_back({name, {}, {}});
        key = &key->children.back();
    }
    key->children.push_back({stationFile, {}, {}});
    registryNode& station = key->children.back();
    station.children.reserve(static_cast<size_t>(registers / 10 + 1));
    for (int64_t i = 0; i < registers; i += 10) {
        registryNode reg{registerName(i), {}, {}};
        reg.values.push_back(registryValue::string("Name", "Pompe renommée " + std::to_string(i)));
        reg.values.push_back(registryValue::string("OnLogString", "Pompe " + std::to_string(i) + " en défaut"));
        reg.values.push_back(registryValue::dword("Masked", 1));
        station.children.push_back(std::move(reg));
    }
    registryParseError error;
    if (registryImportText(formatRegistryExport(root, registryNode{}), error) != 0)
        throw std::runtime_error("the stored settings could not be imported");
}

void openRegisterStation(benchmark::State& state)
{
    isolatedEnvironment env;
    const std::string path = env.dir().write("Registres.stn", stationText(state.range(0)));
    storeSettings("Registres.stn", state.range(0));
    for (auto _ : state) {
        if (openStationFile(gstr(path.c_str())) != stationResult::opened)
            state.SkipWithError("the station file was refused");
        state.PauseTiming();
        closeStation();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    registryClose();
}
BENCHMARK(openRegisterStation)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
