// The register's state changes and alarms: news or not, latch and acknowledgement, journal
// lines, blinking, sound, programs, summaries and the station's alarm counters. All of it runs
// on the request-queue thread.
#include "registers/gregister.h"

#include "base/gsettings.h"
#include "base/plog.h"
#include "definition/gstationAlarms.h"
#include "platform/clock.h"
#include "script/sclSource.h"
#include "registers/gactionAuthor.h"
#include "registers/gregisterIndicator.h"
#include "registers/gregisterNeighbours.h"
#include "registers/gregisterSummaryInterface.h"
#include "registers/gregisterSupplement.h"
#include "registers/gregisterTexts.h"
#include "registers/gsoundEvents.h"
#include "registers/registerData.h"

namespace {
// The summary guard's values: no walk, a walk, a walk during which the register changed again
// without telling (a summary's reaction changed it).
enum : int32_t { notWalking = 0, walking = 1, walkingChangedUntold = 2 };

// Tells the register's summaries, the last added first, each after it has counted the
// register's state of the moment. Sets the summary guard for its lifetime, so that a summary
// that reacts by changing this register cannot re-enter the walk; a change kept out that way
// still reaches the counts at the end, though it recomputes nothing.
class summaryWalk {
public:
    explicit summaryWalk(gregister& reg) : reg(reg) { reg.summaryGuard = walking; }
    // The late count runs before the guard drops, so a change that noteMember itself might cause
    // still cannot start another walk.
    ~summaryWalk()
    {
        if (reg.summaryGuard == walkingChangedUntold)
            for (gregisterSummaryInterface* summary : reg.summaries)
                summary->noteMember(reg);
        reg.summaryGuard = notWalking;
    }
    summaryWalk(const summaryWalk&) = delete;
    summaryWalk& operator=(const summaryWalk&) = delete;

    template <typename operation>
    void tell(operation&& op)
    {
        for (auto s = reg.summaries.rbegin(); s != reg.summaries.rend(); ++s) {
            (*s)->noteMember(reg);
            op(**s);
        }
    }

private:
    gregister& reg;
};

bool activateOnAlarm() { return readSetting(setting(gsettingPlace::profile, "ActivateOnAlarm")) != 0; }
}

// A null or empty text writes nothing. The text builders below rely on this: they leave the text
// null to suppress a line, so callers need not test for it.
void gregister::writeJournal(const gstr& text, plogKind kind) const
{
    if (text.length > 0)
        plog::write(text, kind, journalWindow(), plogReach::forwarded);
}

// Drops the call silently when there is no program, no current starter, or a starter that may not
// start tasks now, so callers start their programs unconditionally.
void gregister::startTask(const gargumentList& call)
{
    if (!call.program)
        return;
    // A program named by the block but never defined has nothing to run.
    if (auto* program = dynamic_cast<gobject*>(call.program); program && !program->defined)
        return;
    gregisterTaskStarter* starter = gregisterTaskStarter::current();
    if (starter && starter->mayStart())
        starter->startRegisterTask(call, *this);
}

// Sounds the alarm and brings up the console only for a register that turns on at alarm level or
// above; the on and off programs start at any level.
void gregister::announceState(int32_t newState)
{
    if (!newState) {
        startTask(offControl);
        return;
    }
    if (level >= levelAlarm) {
        alarmSoundFlag = 1;
        if (activateOnAlarm())
            if (gconsoleActivation* activation = gconsoleActivation::current())
                activation->activateConsole();
    }
    startTask(onControl);
}

// screenAlarm says whether the indicators' screen alarm is touched at all; its new value then
// follows blinking. With (0, true) both go off, with (0, false) only the blinking does.
void gregister::setIndicatorsBlinking(int32_t blinking, bool screenAlarm)
{
    for (gregisterIndicator* indicator : indicators) {
        indicator->markChanged();
        indicator->setBlinking(blinking);
    }
    if (screenAlarm)
        for (gregisterIndicator* indicator : indicators)
            indicator->setScreenAlarm(blinking);
}

// Used after a change of value: it redraws and corrects the blinking but leaves the screen alarm
// as it was.
void gregister::refreshIndicators()
{
    const int32_t blinking = isUnacknowledgedAlarm() ? 1 : 0;
    for (gregisterIndicator* indicator : indicators) {
        indicator->markChanged();
        indicator->setBlinking(blinking);
    }
}

// Compares the state before a change with the present one, so the caller must save both old flags
// before it alters state, latch or acknowledged, and call this afterwards. A register of another
// station counts in that station's counters, if there are any.
void gregister::updateCounters(int32_t oldActive, int32_t oldUnacknowledged)
{
    const int32_t newActive = isActive() ? 1 : 0;
    const int32_t newUnacknowledged = isUnacknowledgedAlarm() ? 1 : 0;
    if (isOfLocalStation())
        updateStationCounters(oldActive, oldUnacknowledged, newActive, newUnacknowledged);
    else if (gstationAlarmCounters* counters = gstationAlarmCounters::current())
        counters->update(station, oldActive, oldUnacknowledged, newActive, newUnacknowledged);
}

// Sets the on/off state and lets its consequences follow. An unchanged state returns 0 at once
// unless force is given or a retriggering register is set again. Later, 0 means that the change
// was recorded and journaled but was no news, and 1 that it was news or that the register is
// masked.
int gregister::setState(int32_t newState, int32_t force, int32_t reportReset)
{
    newState = newState ? 1 : 0;
    if (!force && newState == state && !(retrigger && newState))
        return 0;
    const int32_t oldUnacknowledged = isUnacknowledgedAlarm() ? 1 : 0;
    const int32_t oldActive = isActive() ? 1 : 0;
    // Must be worked out before state, latch and acknowledged are overwritten. With latch 2 an
    // ordinary change is no news: a latching register goes 0 to 1, which turns latch from 1 to 2,
    // then back to 0 unforced with reportReset 0. That reset is journaled, but the indicators,
    // programs and counters stay as the alarm left them until it is acknowledged.
    const bool news = latch != 2 || force || (reportReset && !newState) || (acknowledged && (retrigger || newState != state));
    state = newState;
    stateSince = static_cast<uint64_t>(getSystemFileTime());
    if (newState) {
        if (latch == 1)
            latch = 2;
        acknowledged = 0;
    } else if (!(latch == 2 && !force)) {
        acknowledged = 0;
    }
    // Comes before the mask test, so summaries hear of changes in masked registers too.
    notifySummaries(newState);
    if (isMasked())
        return 1;
    gstr text;
    plogKind kind = plogKind::ordinary;
    getOnOffLogString(text, kind, -1);
    writeJournal(text, kind);
    if (!news)
        return 0;
    if (!indicators.empty())
        setIndicatorsBlinking(isUnacknowledgedAlarm() ? 1 : 0, level >= levelAlarm);
    announceState(newState);
    // Counted last, when state, latch and acknowledged have their final values to compare with the
    // two saved flags.
    if (level >= levelAlarm && countsInTotals)
        updateCounters(oldActive, oldUnacknowledged);
    return 1;
}

// Acknowledges an alarm that is still unacknowledged and otherwise does nothing; the result is 0
// either way. Latch 2 goes back to 1, ready for the next alarm. If the state had already gone off,
// the alarm ends here and the summaries are told of state 0.
int gregister::acknowledge()
{
    if (!isUnacknowledgedAlarm())
        return 0;
    const int32_t oldActive = isActive() ? 1 : 0;
    acknowledged = 1;
    gstr text;
    getAckLogString(text);
    writeJournal(text, plogKind::acknowledged);
    if (latch == 2) {
        latch = 1;
        if (!state) {
            // The latched alarm is over.
            acknowledged = 0;
            notifySummaries(0);
        }
    }
    // Inside a walk, typically when a summary's reaction acknowledges this register, only the mark
    // is left and the walk's end renews the counts. With the state off no walk is needed, since
    // the latched case above has already told the summaries.
    if (summaryGuard) {
        summaryGuard = walkingChangedUntold;
    } else if (state) {
        summaryWalk walk(*this);
        walk.tell([](gregisterSummaryInterface& s) { s.acknowledgeIfAllAcknowledged(); });
    }
    // The old unacknowledged flag is known to be 1, because the test at the top returns otherwise.
    if (countsInTotals)
        updateCounters(oldActive, 1);
    broadcastChange(linkCode::registerAcknowledgement);
    setIndicatorsBlinking(0, true);
    startTask(ackControl);
    return 0;
}

// Composes the line for on or off: which -1 takes the present state, 0 means off and any other
// value on. The text stays null for a register that is masked, in error or of another station.
void gregister::getOnOffLogString(gstr& out, plogKind& kind, int32_t which)
{
    out = gstr();
    kind = plogKind::ordinary;
    if (!isOfLocalStation() || isMasked() || error)
        return;
    gmutexLock lock(dataMutex);
    const int32_t on = which == -1 ? (state ? 1 : 0) : (which ? 1 : 0);
    const gstr& saved = on ? savedOnLogString : savedOffLogString;
    // Tests for null, not for empty: a saved text of length zero counts as the operator's choice
    // and suppresses the line, while a null one falls back to the defined text.
    if (!saved.isNull())
        out = saved; // the operator's own text, placeholders and all
    else
        formatDefinedLogString(on, out);
    kind = journalKindFor(on != 0);
}

// Takes the station file's own text when there is one, and a loaded standard text otherwise. An
// own text of length zero suppresses the line. The author is read before dataMutex is taken, and
// displayNameLocked needs that mutex held.
void gregister::getAckLogString(gstr& out)
{
    out = gstr();
    if (!isOfLocalStation() || isMasked() || error)
        return;
    const gstr who = gactionAuthor::current();
    gmutexLock lock(dataMutex);
    if (!ackLogString.isNull()) {
        if (ackLogString.length == 0)
            return;
        if (who.isEmpty()) {
            out.appendFormat(ackLogString, displayNameLocked());
            return;
        }
        // The station file's own words stay whole; who acknowledged follows them.
        gstr own;
        own.appendFormat(ackLogString, displayNameLocked());
        out.appendFormat(gstr::loaded(registerTexts::ownAckBy), own, who);
        return;
    }
    const bool newStrings = isYes(newLogStrings);
    int id = newStrings ? registerTexts::alarmAckShort : registerTexts::alarmAck;
    if (!who.isEmpty())
        id = newStrings ? registerTexts::alarmAckShortBy : registerTexts::alarmAckBy;
    out.appendFormat(gstr::loaded(id), displayNameLocked(), who);
}

// newState is passed on to each summary's recompute: 0 or 1 for a state change, 2 from a
// supplement whose value changed without a reported state change. During a walk nothing is
// recomputed.
void gregister::notifySummaries(int32_t newState)
{
    if (summaryGuard) {
        summaryGuard = walkingChangedUntold;
        return;
    }
    summaryWalk walk(*this);
    walk.tell([newState](gregisterSummaryInterface& s) { s.recompute(newState); });
}

// Catches up on what the mask kept quiet: the value line, then the state line, then the programs,
// as if the present state had just been entered. A register in error skips all that, yet its
// summaries and indicators are still brought up to date.
void gregister::onUnmasked()
{
    if (supplement)
        supplement->setSourceMasked(0);
    if (!error) {
        gstr text;
        plogKind kind = plogKind::ordinary;
        if (supplement) {
            supplement->getValueLogText(text, kind);
            writeJournal(text, kind);
            // Hands the supplement the line just written, before text is reused for the state
            // line.
            supplement->valueJournaled(text);
        }
        getOnOffLogString(text, kind, -1);
        writeJournal(text, kind);
        announceState(state);
        if (supplement)
            supplement->startValueControl();
    }
    {
        summaryWalk walk(*this);
        walk.tell([](gregisterSummaryInterface& s) { s.addUnmaskedRegister(); });
    }
    const int32_t alarm = isUnacknowledgedAlarm() ? 1 : 0;
    setIndicatorsBlinking(alarm, alarm && level >= levelAlarm);
}

// Masking discards the acknowledgement. A latching register that was acknowledged while set goes
// from latch 1 back to 2, so its alarm is held again when the mask is lifted.
void gregister::onMasked()
{
    acknowledged = 0;
    if (latch == 1 && state)
        latch = 2;
    if (supplement)
        supplement->setSourceMasked(1);
    {
        summaryWalk walk(*this);
        walk.tell([](gregisterSummaryInterface& s) { s.removeUnmaskedRegister(); });
    }
    setIndicatorsBlinking(0, level >= levelAlarm);
}
