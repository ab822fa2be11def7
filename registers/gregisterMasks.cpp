// The three masks, the error flag and hiding. A register is silent while any mask is set; its
// reaction to masking runs when the first mask comes and to unmasking when the last one goes.
// All of it runs on the request-queue thread.
#include "registers/gregister.h"

#include "base/gregistryKey.h"
#include "platform/clock.h"
#include "registers/gactionAuthor.h"
#include "registers/gregisterIndicator.h"
#include "registers/gregisterSupplement.h"
#include "registers/gregisterTexts.h"
#include "registers/registerData.h"

namespace {
// The first peer version that knows hidden registers.
constexpr int32_t hiddenVersion = 519;
}

void gregister::tellLinks(int32_t code)
{
    broadcastChange(code);
    notifySubscribers();
}

void gregister::getMaskLogString(gstr& out, int32_t mask)
{
    out = gstr();
    if (!isOfLocalStation())
        return;
    const gstr who = gactionAuthor::current();
    gmutexLock lock(dataMutex);
    const gstr& given = mask ? maskLogString : unmaskLogString;
    if (!given.isNull()) {
        if (given.length == 0)
            return;
        if (who.isEmpty()) {
            out.appendFormat(given, displayNameLocked());
            return;
        }
        // The station file's own words stay whole; who masked follows them.
        gstr own;
        own.appendFormat(given, displayNameLocked());
        out.appendFormat(gstr::loaded(mask ? registerTexts::ownMaskBy : registerTexts::ownUnmaskBy), own, who);
        return;
    }
    const int id = who.isEmpty() ? (mask ? registerTexts::masked : registerTexts::unmasked)
                                 : (mask ? registerTexts::maskedBy : registerTexts::unmaskedBy);
    out.appendFormat(gstr::loaded(id), displayNameLocked(), who);
}

void gregister::setOperatorMask(maskState state, registerNews news)
{
    const int32_t mask = state == maskState::masked ? 1 : 0;
    if (maskAllowed == gyesNo::no || mask == operatorMasked)
        return;
    const int32_t oldActive = isActive() ? 1 : 0;
    const int32_t oldUnacknowledged = isUnacknowledgedAlarm() ? 1 : 0;
    operatorMasked = mask;
    maskSince = static_cast<uint64_t>(getSystemFileTime());
    // The journal's last word on the register must be what the console holds after a restart,
    // whenever the console is killed: the restart journals each mask it restores, and nothing
    // of a register it finds unmasked. So a mask is journaled once stored, and an unmask before
    // it is stored: killed in between, the console says at its next start the mask it still
    // holds. The other order let an unmask stored unsaid leave «… masqué» the journal's last
    // word on a register that starts unmasked. The mask restored at the station's open is
    // stored already: nothing to write.
    gstr text;
    if (news == registerNews::told)
        getMaskLogString(text, mask);
    const plogKind kind = journalKindFor(plogKind::maskChanged);
    if (!mask)
        writeJournal(text, kind);
    const int32_t byDefault = isYes(askMask) ? 1 : 0;
    const bool stored = getRegisterMasked(name, byDefault) == mask || setRegisterMasked(mask, byDefault, name);
    if (!stored)
        noteRegisterSettingNotStored(name, "Masked");
    if (text.length > 0 && (mask || !stored))
        writeJournal(settingChangeLine(text, stored), kind);
    tellLinks(linkCode::operatorMask);
    startTask(mask ? maskControl : unmaskControl);
    if (autoMasked || interruptMasked)
        return;
    if (mask)
        onMasked();
    else
        onUnmasked();
    if (level >= levelAlarm && countsInTotals)
        updateCounters(oldActive, oldUnacknowledged);
}

void gregister::setAutoMasked(maskState mask)
{
    if (autoMaskAllowed == gyesNo::no)
        return;
    updateMasks(mask == maskState::masked ? 1 : 0, interruptMasked);
}

void gregister::setInterruptMasked(maskState mask) { updateMasks(autoMasked, mask == maskState::masked ? 1 : 0); }

void gregister::updateMasks(int32_t automatic, int32_t interrupt)
{
    automatic = automatic ? 1 : 0;
    interrupt = interrupt ? 1 : 0;
    if (automatic == autoMasked && interrupt == interruptMasked)
        return;
    const int32_t oldActive = isActive() ? 1 : 0;
    const int32_t oldUnacknowledged = isUnacknowledgedAlarm() ? 1 : 0;
    const bool wasAutomatic = autoMasked != 0;
    const bool wasMasked = autoMasked || interruptMasked;
    autoMasked = automatic;
    interruptMasked = interrupt;
    const bool masked = autoMasked || interruptMasked;
    if (masked == wasMasked)
        return;
    if (!masked) {
        // The value from before the automatic mask is stale: the register waits for the next.
        if (wasAutomatic || (supplement && supplement->sourceNeedsRefresh()))
            error = 1;
    }
    tellLinks(linkCode::automaticMask);
    if (!operatorMasked) {
        if (masked)
            onMasked();
        else
            onUnmasked();
    }
    if (operatorMasked)
        return;
    if (level >= levelAlarm && countsInTotals)
        updateCounters(oldActive, oldUnacknowledged);
}

void gregister::setError(registerError state, registerNews news)
{
    const int32_t newError = state == registerError::raised ? 1 : 0;
    if (newError == error)
        return;
    const int32_t oldActive = isActive() ? 1 : 0;
    const int32_t oldUnacknowledged = isUnacknowledgedAlarm() ? 1 : 0;
    error = newError;
    if (news == registerNews::told)
        tellLinks(linkCode::registerError);
    setIndicatorsBlinking(0, false);
    notifySummaries(0);
    if (level >= levelAlarm && countsInTotals)
        updateCounters(oldActive, oldUnacknowledged);
    if (supplement)
        supplement->forgetLastValues();
}

void gregister::setHidden(int32_t newHidden)
{
    const gyesNo wanted = yesNoOf(newHidden != 0);
    if (wanted == hidden)
        return;
    hidden = wanted;
    broadcastChange(linkCode::registerHidden, hiddenVersion);
    const int32_t alarm = isUnacknowledgedAlarm() ? 1 : 0;
    setIndicatorsBlinking(alarm, level >= levelAlarm);
}
