#pragma once
// When a remote-value connection's values are journaled blind and back (journalRemoteValues).
//
// They go blind at once: the link lost, or a whole pass over the addresses in vain, makes one
// line, and nothing more is said until they are back. They are back only once they stayed back:
// answers came, and the link held backAfterMs since the first (an answer, or the quiet server
// saying it is alive, shows that it held). A server that answers and drops over and over thus
// leaves one blind line; the back line counts the links that came and broke meanwhile. A spell
// that begins less than relapseMs after the last back line must hold relapseMs to end, so that
// whatever a server does, back lines are relapseMs apart at least, with one blind line before
// each: a hostile server gets about two lines in five minutes, an honest restart its pair.
//
// Times are ticks of the one clock (platform/clock.h). The connection's thread alone uses it.
#include <cstdint>
#include <optional>

class gremoteValuesPace {
public:
    // As long as a quiet server may stay silent before the link asks whether it is alive
    // (glinkClientBounds::silenceMs): answers that held that long are no server bouncing.
    static constexpr uint32_t backAfterMs = 10000;
    // A few minutes, as the link's other lines that a peer can repeat.
    static constexpr uint32_t relapseMs = 5 * 60 * 1000;

    // The values went blind: the link that was up (linkWasUp) was lost, or a pass over the
    // addresses found no server. True when the blind line is due.
    bool lost(uint32_t now, bool linkWasUp);
    // An answer came, or the quiet server said it is alive. The number of links that came and
    // broke since the blind line when the back line is due, else nothing.
    std::optional<int32_t> heard(uint32_t now);
    bool isBlind() const { return blind; }

private:
    bool blind = false;
    // The first answer of the link that may end the spell; none until one came.
    std::optional<uint32_t> backSince;
    uint32_t holdMs = backAfterMs;
    std::optional<uint32_t> lastBack;
    int32_t brokenLinks = 0;
};
