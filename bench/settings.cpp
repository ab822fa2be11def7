// The settings store at a station's scale: the data of N registers (a name and a unit each)
// stored one change at a time, as operators make them, then read back as a station open
// reads them. Each figure is set beside the same work done directly with SQLite's C
// interface (one table, one prepared statement per change or read, WAL, synchronous NORMAL):
// "ratio" is the store's time over SQLite's. settingsFromSeveralConsoles: three processes
// changing settings as fast as they can at once, the longest their log file grew and the time
// a change took.
#include <benchmark/benchmark.h>

#include "base/gstationPath.h"
#include "platform/registry.h"
#include "registers/registerData.h"
#include "support/tempdir.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using clockType = std::chrono::steady_clock;

double secondsSince(clockType::time_point start) { return std::chrono::duration<double>(clockType::now() - start).count(); }

gstr registerName(int i) { return gstr(("R" + std::to_string(i)).c_str()); }
gstr nameText(int i) { return gstr(("Pump " + std::to_string(i) + " running").c_str()); }

// The same data in one SQLite table, by its C interface.
class plainSqlite {
public:
    explicit plainSqlite(const std::string& file)
    {
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                     "CREATE TABLE v(path BLOB, name BLOB, data BLOB, PRIMARY KEY(path, name)) WITHOUT ROWID;",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO v VALUES(?, ?, ?)", -1, &put, nullptr);
        sqlite3_prepare_v2(db, "SELECT data FROM v WHERE path = ? AND name = ?", -1, &get, nullptr);
    }
    ~plainSqlite()
    {
        sqlite3_finalize(put);
        sqlite3_finalize(get);
        sqlite3_close(db);
    }
    void set(const std::string& path, const char* name, const std::string& data)
    {
        sqlite3_bind_blob(put, 1, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
        sqlite3_bind_blob(put, 2, name, static_cast<int>(std::strlen(name)), SQLITE_STATIC);
        sqlite3_bind_blob(put, 3, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
        sqlite3_step(put);
        sqlite3_reset(put);
    }
    size_t read(const std::string& path, const char* name)
    {
        sqlite3_bind_blob(get, 1, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
        sqlite3_bind_blob(get, 2, name, static_cast<int>(std::strlen(name)), SQLITE_STATIC);
        size_t n = sqlite3_step(get) == SQLITE_ROW ? static_cast<size_t>(sqlite3_column_bytes(get, 0)) : 0;
        sqlite3_reset(get);
        return n;
    }

private:
    sqlite3* db = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* get = nullptr;
};

std::string pathOf(int i)
{
    gstr p = registerDataKeyPath(registerName(i));
    return std::string(p.c_str(), static_cast<size_t>(p.length));
}

// The store's figures and SQLite's for one count of registers.
struct figures {
    double storeAll = 0, readOpen = 0, readColdOpen = 0, readAfterOther = 0;
    double sqliteStoreAll = 0, sqliteReadAll = 0, sqliteReadAfterOther = 0;
};

figures measure(int count)
{
    figures f;
    isolatedEnvironment env;
    registryClose();
    gstationPath::set("/home/op/stations/Nord.stn");

    auto start = clockType::now();
    for (int i = 0; i < count; ++i) {
        setRegisterName(nameText(i), registerName(i));
        setRegisterUnits(gstr("m3/h"), registerName(i));
    }
    f.storeAll = secondsSince(start);

    auto readAll = [count] {
        size_t bytes = 0;
        for (int i = 0; i < count; ++i) {
            gstr name, units;
            getRegisterName(name, registerName(i));
            getRegisterUnits(units, registerName(i));
            bytes += static_cast<size_t>(name.length + units.length);
        }
        benchmark::DoNotOptimize(bytes);
    };
    start = clockType::now();
    readAll();
    f.readOpen = secondsSince(start);

    registryClose();
    start = clockType::now();
    readAll();
    f.readColdOpen = secondsSince(start);

    // Another console changes one register: the next read here catches up.
    pid_t child = fork();
    if (child == 0)
        _exit(setRegisterUnits(gstr("l/s"), registerName(count / 2)) ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    start = clockType::now();
    gstr units;
    getRegisterUnits(units, registerName(count / 2));
    f.readAfterOther = secondsSince(start);
    registryClose();
    gstationPath::set(gstr());

    {
        plainSqlite plain(env.dir().file("plain.db"));
        start = clockType::now();
        for (int i = 0; i < count; ++i) {
            std::string path = pathOf(i);
            gstr text = nameText(i);
            plain.set(path, "Name", std::string(text.c_str(), static_cast<size_t>(text.length)) + '\0');
            plain.set(path, "Units", std::string("m3/h", 5));
        }
        f.sqliteStoreAll = secondsSince(start);
        start = clockType::now();
        size_t bytes = 0;
        for (int i = 0; i < count; ++i) {
            std::string path = pathOf(i);
            bytes += plain.read(path, "Name") + plain.read(path, "Units");
        }
        benchmark::DoNotOptimize(bytes);
        f.sqliteReadAll = secondsSince(start);

        pid_t writer = fork();
        if (writer == 0) {
            plainSqlite other(env.dir().file("plain.db"));
            other.set(pathOf(count / 2), "Units", std::string("l/s", 4));
            _exit(0);
        }
        waitpid(writer, &status, 0);
        start = clockType::now();
        benchmark::DoNotOptimize(plain.read(pathOf(count / 2), "Units"));
        f.sqliteReadAfterOther = secondsSince(start);
    }
    return f;
}

// Three consoles changing settings at a high rate at once (a fold then waits for the others):
// the longest the log file grew, as each writer saw it after each of its changes, and the
// time a change took.
struct sharedFigures {
    double logMostKb = 0;
    double changeUs = 0;
};

sharedFigures measureSeveralWriters(int changesEach)
{
    isolatedEnvironment env;
    registryClose();
    const std::string log = registryHiveFile(registryHive::machine) + "-wal";
    registryCreateKey(registryHive::machine, "Register Data");
    registryClose();
    int report[2];
    if (pipe(report) != 0)
        return {};
    auto start = clockType::now();
    std::vector<pid_t> writers;
    for (int w = 0; w < 3; ++w) {
        pid_t child = fork();
        if (child == 0) {
            off_t most = 0;
            for (int i = 0; i < changesEach; ++i) {
                std::string path = "Register Data\\S" + std::to_string(w) + "\\R" + std::to_string(i % 50);
                registryValue v = registryValue::string("Limit", std::string(900, 'x') + std::to_string(i));
                while (registrySetValue(registryHive::machine, path, v) == EBUSY) {
                }
                struct stat st {};
                if (stat(log.c_str(), &st) == 0)
                    most = std::max(most, st.st_size);
            }
            ssize_t written = write(report[1], &most, sizeof most);
            _exit(written == sizeof most ? 0 : 1);
        }
        writers.push_back(child);
    }
    off_t most = 0;
    for (pid_t child : writers) {
        off_t seen = 0;
        if (read(report[0], &seen, sizeof seen) == sizeof seen)
            most = std::max(most, seen);
        waitpid(child, nullptr, 0);
    }
    double seconds = secondsSince(start);
    close(report[0]);
    close(report[1]);
    return {static_cast<double>(most) / 1024, seconds / (3.0 * changesEach) * 1e6};
}

void settingsStore(benchmark::State& state)
{
    int count = static_cast<int>(state.range(0));
    figures f;
    for (auto _ : state) {
        f = measure(count);
        state.SetIterationTime(f.storeAll + f.readOpen);
    }
    double changes = 2.0 * count;
    state.counters["change_us"] = f.storeAll / changes * 1e6;
    state.counters["change_ratio"] = f.storeAll / f.sqliteStoreAll;
    state.counters["readAll_ms"] = f.readOpen * 1e3;
    state.counters["readAll_ratio"] = f.readOpen / f.sqliteReadAll;
    state.counters["openAndReadAll_ms"] = f.readColdOpen * 1e3;
    state.counters["readAfterOther_ms"] = f.readAfterOther * 1e3;
    state.counters["sqlite_change_us"] = f.sqliteStoreAll / changes * 1e6;
    state.counters["sqlite_readAll_ms"] = f.sqliteReadAll * 1e3;
    state.counters["sqlite_readAfterOther_ms"] = f.sqliteReadAfterOther * 1e3;
}

void settingsFromSeveralConsoles(benchmark::State& state)
{
    sharedFigures f;
    for (auto _ : state) {
        f = measureSeveralWriters(static_cast<int>(state.range(0)));
        state.SetIterationTime(f.changeUs * 3 * static_cast<double>(state.range(0)) / 1e6);
    }
    state.counters["change_us"] = f.changeUs;
    state.counters["log_most_kb"] = f.logMostKb;
}
}

BENCHMARK(settingsStore)->Arg(1000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(settingsFromSeveralConsoles)->Arg(3000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
