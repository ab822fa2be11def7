#pragma once
// When a link's loss and return are journaled: a remote-value connection's values blind and back
// (journalRemoteValues), a followed station's link lost and linked again (gremoteLink).
//
// A loss is told at once: the link lost, or a whole pass over the addresses in vain, makes one
// line, and nothing more is said until the link is back. It is back only once it stayed back:
// the server was heard (an answer, a message, or the quiet server saying it is alive), and the
// link held backAfterMs since it was first heard. A server that links and drops over and over
// thus leaves one loss line; the back line counts the links that came and broke meanwhile. A
// spell that begins less than relapseMs after the last back line must hold relapseMs to end, so
// that whatever a server does, back lines are relapseMs apart at least, with one loss line
// before each: a hostile server gets about two lines in five minutes, an honest restart its pair.
//
// Times are ticks of the one clock (platform/clock.h). The thread that reads the link alone
// uses it.
#include <cstdint>
#include <optional>

#include "base/gstr.h"

class glinkLossPace {
public:
    // As long as a quiet server may stay silent before the link asks whether it is alive
    // (glinkClientBounds::silenceMs): answers that held that long are no server bouncing.
    static constexpr uint32_t backAfterMs = 10000;
    // A few minutes, as the link's other lines that a peer can repeat.
    static constexpr uint32_t relapseMs = 5 * 60 * 1000;

    // The link that was up (linkWasUp) was lost, or a pass over the addresses found no server.
    // True when the loss line is due.
    bool lost(uint32_t now, bool linkWasUp);
    // The server was heard. The number of links that came and broke since the loss line when
    // the back line is due, else nothing.
    std::optional<int32_t> heard(uint32_t now);
    // The back line, with the count of the links that came and broke meanwhile when any.
    static gstr withBrokenLinks(const gstr& line, int32_t brokenLinks);
    // A loss was told, and the link is not back yet.
    bool isBlind() const { return blind; }

private:
    bool blind = false;
    // The first answer of the link that may end the spell; none until one came.
    std::optional<uint32_t> backSince;
    uint32_t holdMs = backAfterMs;
    std::optional<uint32_t> lastBack;
    int32_t brokenLinks = 0;
};
