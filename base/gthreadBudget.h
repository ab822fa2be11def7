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
// No kind of program starves another: each keeps places of its own (keptPerKind), which the
// ports and the other kinds never take. Three hundred start-up programs asleep in a DELAY, or
// five hundred ports, would otherwise hold every place, and a program on a timer, a register's
// event or another computer's request would wait for as long as they last, or for ever. A kind
// beyond its kept places shares the rest with the others, first come first served.
//
// The default is 256, or half of what the system's limits let the process have
// (platform/thread.h, systemThreadLimit) when that is lower, so that a service's task limit
// leaves the console's own threads their room. Any thread; the account's own lock is taken
// holding no other of its.
#include <array>
#include <cstdint>
#include <mutex>

// Who holds a place: the ports, and each kind of program by what started it.
enum class threadHolder : uint8_t {
    port,            // a PORT, for as long as the station is open
    startUpProgram,  // a program that runs once the station opens (EXEC_AT_STARTUP)
    startedProgram,  // started by another program (RUN, DRVRUN)
    timerProgram,    // at its INTERVAL or at the minutes of its SCHEDULE
    eventProgram,    // a register's event, a device's message
    remoteProgram,   // asked for by another computer or by the serial bus's master
    operatorProgram, // a screen's control or acknowledgement
};
inline constexpr size_t threadHolderKinds = 7;

class gthreadBudget {
public:
    static constexpr int32_t defaultBound = 256;
    static constexpr int32_t lowestBound = 16;
    static constexpr int32_t highestBound = 65536;
    // Each kind of program keeps a thirty-second of the bound (8 of 256), one at least: room
    // for its programs to run in turn however many others wait. Six kinds keep 48 of 256.
    static constexpr int32_t keptShare = 32;
    static constexpr int32_t keptPerKind(int32_t bound) { return bound / keptShare < 1 ? 1 : bound / keptShare; }

    // Why a place was refused.
    enum class shortage {
        none,
        bound,    // every place of the bound is held
        keptKind, // the places left are kept for other kinds of program
    };

    // The station's account: its programs and ports.
    static gthreadBudget& station();

    // The default for this process: defaultBound, or half the system's limit when lower, at
    // least lowestBound.
    static int32_t defaultForThisProcess();

    int32_t bound() const;
    void setBound(int32_t threads);
    int32_t held() const;
    int32_t heldBy(threadHolder holder) const;
    // The places the kind keeps for itself: none for the ports.
    int32_t keptFor(threadHolder holder) const;

    // A place for one thread of the holder; what stood in the way when there is none.
    shortage take(threadHolder holder);
    // Whether take would find a place now, without taking it.
    shortage wouldTake(threadHolder holder) const;
    // Whether the kind holds fewer places than it keeps: the first to be served when one frees.
    bool isBelowItsKeep(threadHolder holder) const;
    void giveBack(threadHolder holder);

private:
    shortage check(threadHolder holder) const;
    int32_t keptLocked(threadHolder holder) const;

    mutable std::mutex lock;
    int32_t most = defaultBound;
    int32_t total = 0;
    std::array<int32_t, threadHolderKinds> heldByKind{};
};

// Reads "Settings\StationThreads" into the station's account.
void loadStationThreadsSetting();
