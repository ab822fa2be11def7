#pragma once
// What one followed station's computer may write into this console's journal. The journal file
// is bounded (base/plog.h: past its size limit it is cut to its newest half), so the lines a
// server forwards, without a bound, would push this console's own lines out of it (two million
// lines in 15 s left nothing else within a second). Each forwarded line is charged, in bytes, to
// the link's budget, which refills on the one clock; a line the budget cannot pay for is dropped
// and counted, and one line tells the count once the budget pays for it: at the next line it
// lets through, or at a pause in what the computer sends (a heartbeat that followed no dropped
// line), or as the link ends.
//
// The budget is a share of the journal's size limit (the default's figures without a limit): a
// sixteenth of it an hour, with a thirty-second at once. At the 2 MB default that is 128 KB an
// hour (some 1,000 lines) after a burst of 64 KB (some 500 lines: a whole station's alarms
// coming at once pass), so that one computer at its whole budget takes more than seven hours to
// fill the half that a cut keeps: a shift's own lines stay. It follows the link across its
// connections, so that a computer gains nothing by closing and coming back.
//
// The link thread's own: not locked.
#include <cstdint>

class glinkJournalBudget {
public:
    // What a line of the journal costs beyond its text (its kind letter, date and time, the
    // station's name and the marks between them), and what the line telling a count costs.
    static constexpr uint32_t lineFrameBytes = 48;
    static constexpr uint32_t countLineBytes = 192;

    // Full from the start.
    glinkJournalBudget() { fitTo(0); }

    // The budget of a journal of that size limit in bytes (0: no limit, taken as the default).
    void fitTo(uint32_t journalLimitBytes);
    uint32_t bytesPerHour() const { return perHour; }
    uint32_t burstBytes() const { return burst; }

    struct verdict {
        bool write = false;
        // Lines dropped before this one, whose count is to be told first (0: none).
        uint32_t dropped = 0;
    };
    // A line of that many bytes (lineFrameBytes included) came: written when the budget pays
    // for it, and for the count line of those dropped before it; otherwise dropped, counted.
    verdict offer(uint32_t lineBytes);

    enum class moment {
        heartbeat, // the computer paused: told only if no line was dropped since the last one
        linkEnd,   // what the computer sent ended with its link
    };
    // The count of the lines dropped, to be told now when the budget pays for its line
    // (0: nothing to tell yet).
    uint32_t settle(moment when);
    // Full again, with no count left to tell: forgetting it now would give nothing back.
    bool atRest();

private:
    static constexpr uint64_t msPerHour = 3600000;
    uint32_t perHour = 0;
    uint32_t burst = 0;
    // Bytes times msPerHour, so that each millisecond adds perHour exactly.
    uint64_t credit = 0;
    uint32_t refilledAt = 0;
    bool started = false;
    uint32_t dropped = 0;
    // A line was dropped since the last heartbeat: the flood goes on.
    bool droppedSinceHeartbeat = false;

    void refill();
    bool pays(uint64_t bytes);
    uint32_t tellDropped();
};
