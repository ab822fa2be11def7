/*
 * Turns the verdicts of the session registry into journal lines. A refusal is paced by address and
 * reason, an action is charged to a budget, and the end of a connection or of all sessions brings
 * out the counts still untold. The caller's own line is written, extended with a count, replaced
 * by a shared line or left out, as the verdict says.
 */
#include "network/gpeerJournal.h"

#include <string>

#include "base/gjournalSink.h"
#include "network/glinkSessionRegistry.h"
#include "platform/socket.h"
#include "platform/textcodec.h"

namespace {

constexpr int othersRefusedText = 60800;
constexpr int actionsDroppedText = 60801;
constexpr int othersActionsDroppedText = 60802;

gstr numberText(uint32_t n)
{
    // The number is appended as a signed one, so a count above INT32_MAX shows as INT32_MAX rather
    // than as a negative number.
    gstr text("");
    text.appendInteger(static_cast<int32_t>(n > INT32_MAX ? INT32_MAX : n));
    return text;
}

// How long a paced line's count covers: minutes, hours past two.
gstr spanText(uint32_t ms)
{
    // Divisions round down: 7199999 ms reads 119 min, 7200000 ms reads 2 h, and so do 179 minutes.
    // The no-break space keeps number and unit together.
    const uint32_t minutes = ms / 60000;
    gstr text("");
    if (minutes < 120)
        text.appendFormat(gstr("^1\xA0min"), numberText(minutes));
    else
        text.appendFormat(gstr("^1\xA0h"), numberText(minutes / 60));
    return text;
}

void journalUntold(const gpeerActionBudget::untold& told)
{
    if (told.dropped == 0)
        return;
    const gstr perHour = numberText(gpeerActionBudget::bytesPerHour() / 1024);
    const gstr burst = numberText(gpeerActionBudget::burstBytes() / 1024);
    gstr line("");
    // The shared count may come from several addresses, so its text names none.
    if (told.others)
        line.appendFormat(gstr::loaded(othersActionsDroppedText), numberText(told.dropped), perHour, burst);
    else
        line.appendFormat(gstr::loaded(actionsDroppedText), gstr(addressText(told.address).c_str()), numberText(told.dropped),
                          perHour, burst);
    writeJournalEntry(line, journalFaultKind);
}

}

gstr withUntoldCount(const gstr& line, const gpeerLinePace::verdict& told)
{
    constexpr int untoldText = 60852;
    if (told.untold == 0)
        return line;
    gstr counted("");
    counted.appendFormat(gstr::loaded(untoldText), line, numberText(told.untold), spanText(told.sinceMs));
    return counted;
}

void journalPeerRefusal(uint32_t address, peerLine why, const gstr& line, plogKind kind)
{
    const gpeerLinePace::verdict told = linkSessions().paceLine(address, why);
    switch (told.what) {
    case gpeerLinePace::outcome::nothing: return;
    case gpeerLinePace::outcome::line: writeJournalEntry(withUntoldCount(line, told), kind); return;
    case gpeerLinePace::outcome::othersLine: {
        // The caller's line and kind are not used here: the refusal is already included in the
        // others' count, and this line tells only that count, the table's size and the pace.
        gstr others("");
        others.appendFormat(gstr::loaded(othersRefusedText), numberText(told.untold),
                            numberText(static_cast<uint32_t>(gpeerLinePace::keysKept)), spanText(gpeerLinePace::paceMs));
        writeJournalEntry(others, plogKind::fault);
        return;
    }
    }
}

void journalPeerAction(uint32_t address, const gstr& line)
{
    // The budget is charged for the frame around the line as well as for its text.
    const auto bytes = static_cast<uint32_t>(line.length) + glinkJournalBudget::lineFrameBytes;
    const gpeerActionBudget::verdict told = linkSessions().offerActionLine(address, bytes);
    // Told before the line itself, so that the journal mentions the gap where it occurred. Nothing
    // is written for a count of 0.
    journalUntold({address, told.others, told.dropped});
    if (told.write)
        writeJournalEntry(line, plogKind::ordinary);
}

void journalPeerConnectionEnded(uint32_t address) { journalUntold(linkSessions().actionLinesEnded(address)); }

void journalPeerSessionsClosed()
{
    for (const gpeerActionBudget::untold& told : linkSessions().actionLinesClosed())
        journalUntold(told);
}

uint32_t peerAddressOf(const gstr& dotted)
{
    // An empty text never reaches the parser, and a text it rejects gives 0 whatever it left in
    // the variable.
    uint32_t address = 0;
    if (dotted.length <= 0 || !parseAddress(std::string(dotted.c_str()), address))
        return 0;
    return address;
}
