#pragma once
// The pace of the lines that a peer's comings, goings and refused requests write into this
// console's journal (a viewer cut, a connection closed for want of a place, a remote command or
// request refused, a sign-on refused): by the peer's address and the line's reason, in time on
// the one clock, and never by what the peer did last, so that a peer that comes back or asks
// without end, from one address or from many, writes a bounded number of lines:
// - the first line of an address and reason is written; those that follow within paceMs of
//   the last one written are counted instead, and the first one written after them tells that
//   count and how long it covers;
// - the table remembers keysKept addresses and reasons. Once full, a newcomer takes the place
//   of the one whose line is oldest, provided its pace has passed (what it had not told yet
//   goes to the others' count); while every one it holds is within its pace, the newcomer is
//   one of "the others", which are paced as one and told by a line of their own.
// So whatever addresses a peer takes, the journal gets at most keysKept + 1 such lines in any
// pace. Not locked: its owner's lock is held around it (glinkSessionRegistry).
#include <cstddef>
#include <cstdint>
#include <vector>

// Why a line about a peer is written: its connection ended, or this console refused what it
// asked.
enum class peerLine : uint8_t {
    silent,           // a viewer that sent nothing, not even its keep-alive, for the idle bound
    notReading,       // a peer that took nothing of what it was sent
    badMessage,       // a viewer that sent a message this console does not understand
    refusedSignOns,   // a viewer with too many refused sign-ons
    placeGiven,       // a viewer cut to give its place to another computer
    noPlace,          // a connection closed for want of a place
    commandsRefused,  // a remote command while remote commands and requests are not allowed
    requestRefused,   // a remote command or request not granted, or while no program may start
    unknownProgram,   // a remote command or request for a program the station has not
    belowLevel,       // a remote command its user may not run
    malformedRequest, // a remote request this console cannot read
    signOnRefused,    // a sign-on with a wrong name or password
    signOnOutranked,  // a sign-on refused for someone of an equal or higher level signed on here
    sessionFault,     // an internal fault ended the peer's session
    // A followed station's image that its computer sent, refused at its bound in bytes, in
    // items or in memory.
    imageBytes,
    imageItems,
    imageMemory,
};

class gpeerLinePace {
public:
    // Five minutes: a follower that comes back each second writes a line where it would have
    // written three hundred, and the next shift still reads when it began and how often.
    static constexpr uint32_t paceMs = 5 * 60 * 1000;
    // As many as the sessions the server serves at once (glinkServerLimits): each may be cut
    // with a line of its own in the same pace.
    static constexpr size_t keysKept = 64;

    enum class outcome : uint8_t {
        nothing,    // counted, not written
        line,       // the line of that address and reason
        othersLine, // the others' line, in place of that one
    };
    struct verdict {
        outcome what = outcome::nothing;
        // The lines of the same address and reason (for the others' line: of the others, this
        // one included) not written since the last one written.
        uint32_t untold = 0;
        // Since that last line, in ms (0: there was none).
        uint32_t sinceMs = 0;
    };

    // A line of that address and reason is due now: whether it is written, and what it tells.
    verdict offer(uint32_t address, peerLine why);
    // Every address and reason as if none had been written (tests start from a fresh console).
    void forget();

private:
    struct key {
        uint32_t address;
        peerLine why;
        uint32_t writtenAt; // the one clock's tick of its last line
        uint32_t untold;
    };
    std::vector<key> keys;
    bool othersWritten = false;
    uint32_t othersWrittenAt = 0;
    uint32_t othersUntold = 0;

    verdict offerToOthers(uint32_t now);
};
