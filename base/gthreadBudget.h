#pragma once
// What the open station's programs and ports hold of threads, together: one account with one
// bound, the setting "Settings\StationThreads". Each program run and each PORT holds a thread
// of its own for as long as it lasts, and a station of thousands of programs that wait (a DELAY,
// a device's answer) would otherwise take every thread the system allows, leaving none for the
// console's own work: its command socket, the link, the journal's helpers.
//
// A port or a program takes a place before its thread starts and gives it back once the thread
// is gone, or at once when the system refused the thread. A port that finds no place is not
// served (journaled); a program waits for one (script/sclThreadTask.h).
//
// The default is 256, or half of what the system's limits let the process have
// (platform/thread.h, systemThreadLimit) when that is lower, so that a service's task limit
// leaves the console's own threads their room. Any thread; the count is atomic.
#include <atomic>
#include <cstdint>

class gthreadBudget {
public:
    static constexpr int32_t defaultBound = 256;
    static constexpr int32_t lowestBound = 16;
    static constexpr int32_t highestBound = 65536;

    // The station's account: its programs and ports.
    static gthreadBudget& station();

    // The default for this process: defaultBound, or half the system's limit when lower, at
    // least lowestBound.
    static int32_t defaultForThisProcess();

    int32_t bound() const { return most.load(); }
    void setBound(int32_t threads) { most.store(threads); }
    int32_t held() const { return taken.load(); }

    // A place for one thread: false when every place is taken.
    bool take();
    void giveBack();

private:
    std::atomic<int32_t> most{defaultBound};
    std::atomic<int32_t> taken{0};
};

// Reads "Settings\StationThreads" into the station's account.
void loadStationThreadsSetting();
