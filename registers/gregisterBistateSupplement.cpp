/*
 * Turns whatever arrives for a two-state register (program results, summaries, parameter texts)
 * into a state of 0 or 1. Most paths meet in setState, which applies the polarity and then either
 * calls applyNow at once or parks the state in the delay timer's shared pending list. applyNow
 * clears an error, drops repeats and passes a change on to the source, the subscribers, the links
 * and the control program. setAttribute must have run before setDefaults, which settles what was
 * not given. An operator's polarity change goes from setPolarity through updateChangedUserData to
 * a queued applyPolarity.
 */
#include "registers/gregisterBistateSupplement.h"

#include <cstdint>

#include "base/gbyteStream.h"
#include "base/grequest.h"
#include "base/gtimeout.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "definition/gstationFeatures.h"
#include "platform/clock.h"
#include "network/gremoteRegisterLink.h"
#include "registers/gbistateDelayTimer.h"
#include "registers/gbitMaskStateSource.h"
#include "registers/gdriverObjectBitMaskSource.h"
#include "registers/gdriverObjectStateSource.h"
#include "registers/gregister.h"
#include "registers/gregisterRequests.h"
#include "registers/gdefaultValueField.h"
#include "registers/ggrandSummarySource.h"
#include "registers/gregisterParameterSource.h"
#include "registers/gpingSource.h"
#include "registers/gremoteRegisterSource.h"
#include "registers/gregisterSummarySource.h"
#include "registers/gregisterProcessorSource.h"
#include "registers/gregisterTimeoutSource.h"
#include "registers/gsearchStringSource.h"
#include "registers/gstationParameter.h"
#include "registers/registerData.h"

namespace {
// Holds only a reference, so the supplement must outlive the queued request.
class grequestApplyPolarity : public grequest {
public:
    explicit grequestApplyPolarity(gregisterBistateSupplement& supplement) : supplement(supplement) {}
    void execute() override { supplement.applyPolarity(); }

private:
    gregisterBistateSupplement& supplement;
};
}

gregisterBistateSupplement::~gregisterBistateSupplement()
{
    // The entry is a member of this object; left linked, it would leave the shared list pointing
    // at freed memory. The list's mutex is the one setState holds while queuing it.
    gqueue& list = gbistateDelayTimer::pendingList();
    gmutexLock lock(list.mutex);
    pending.remove();
}

int gregisterBistateSupplement::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwDELAY: {
        // -1 means DELAY was not given yet. setDefaults turns a remaining -1 into 0, so this test
        // works only before it.
        if (delay != -1)
            return setter::givenTwice;
        gtimeout t;
        // A delay must also be a tick-count difference: longer than 24 days it is none.
        if (t.parse(value.c_str()) != 1 || t.milliseconds > INT32_MAX)
            return setter::badValue;
        delay = static_cast<int32_t>(t.milliseconds);
        return setter::accepted;
    }
    case kwSET_DELAY: return parseYesNo(value, setDelayAllowed);
    case kwSET_POLARITY: return parseYesNo(value, setPolarityAllowed);
    case kwSOURCE: return setSource(value);
    default: return setter::unknown;
    }
}

int gregisterBistateSupplement::setSource(const gstr& value)
{
    using made = std::unique_ptr<gvalueField<gregisterBistateSupplement>>;
    // The lambda only maps a keyword to a new source bound to this supplement; null means that a
    // two-state register has no such source.
    return setValueFieldOnce(value, source, owner, [this](int32_t word) -> made {
        switch (word) {
        case kwBISTATE: return std::make_unique<gdriverObjectStateSource>(*this);
        case kwBIT_MASK: return std::make_unique<gbitMaskStateSource>(*this);
        case kwG2D_BIT_MASK: return std::make_unique<gdriverObjectBitMaskSource>(*this);
        case kwNETWORK: return std::make_unique<gremoteRegisterLink>(*this);
        case kwNETWORK2: return std::make_unique<gremoteRegisterSource<gregisterBistateSupplement>>(*this);
        case kwPING: return std::make_unique<gpingSource>(*this);
        case kwG2_PARAMETER: return std::make_unique<gdefaultValueField<gregisterBistateSupplement>>(*this);
        case kwPARAMETER: return std::make_unique<gregisterParameterSource<gregisterBistateSupplement>>(*this);
        case kwPROCESSOR: return std::make_unique<gregisterProcessorSource<gregisterBistateSupplement>>(*this);
        case kwGRAND_SUMMARY: return std::make_unique<ggrandSummarySource>(*this);
        case kwSUMMARY: return std::make_unique<gregisterSummarySource<gregisterBistateSupplement>>(*this);
        case kwSEARCH_STRING_SPACED: return std::make_unique<gsearchStringSource>(*this);
        case kwTIMEOUT: return std::make_unique<gregisterTimeoutSource>(*this);
        default: return nullptr;
        }
    });
}

void gregisterBistateSupplement::applyProcessorResult(sclProcessorTask& task)
{
    // The mask is looked at first: when the program asks for it, the result is not read and the
    // state stays as it was.
    if (task.getMaskResult()) {
        owner.setAutoMasked(maskState::masked);
        return;
    }
    int32_t result = 0;
    if (!task.getResultInteger(result)) {
        owner.setError(registerError::raised, registerNews::told);
        return;
    }
    // A reply reached the program, so a mask that it asked for before is over.
    if (owner.autoMasked)
        owner.setAutoMasked(maskState::unmasked);
    setState(result, 0, 1);
}

void gregisterBistateSupplement::setDefaults(const gregisterStoredSettings& stored)
{
    if (delay == -1)
        delay = 0;
    settleYesNo(setDelayAllowed, gyesNo::no);
    settleYesNo(setPolarityAllowed, gyesNo::no);
    // Without kept settings the permission is withdrawn even if SET_POLARITY gave it, and the
    // stored inversion is not read.
    if (!isYes(owner.keepSettings)) {
        setPolarityAllowed = gyesNo::no;
    } else if (isYes(setPolarityAllowed)) {
        userPolarity = stored.inverted ? 1 : 0;
        effectivePolarity = userPolarity;
    }
    effectiveDelay = stored.responseTime >= 0 ? stored.responseTime : delay;
    if (isYes(setDelayAllowed))
        gstationHasDelays = 1;
}

void gregisterBistateSupplement::writeImage(gbyteStream& stream)
{
    stream.writeByte(static_cast<uint8_t>(gregisterKind::bistate));
}

size_t gregisterBistateSupplement::footprint() { return sizeof *this; }

void gregisterBistateSupplement::getValueLogText(gstr& text, plogKind& kind)
{
    text = gstr();
    // The state is told through the kind alone; a masked register or one in error counts as off.
    kind = owner.journalKindFor(!(owner.isMasked() || owner.error || !owner.state));
}

// Only notes the wish; effectivePolarity, which setState uses, changes later in applyPolarity. No
// lock is taken here, and the later readers hold owner.dataMutex, so the caller should hold it.
void gregisterBistateSupplement::setPolarity(int32_t polarity)
{
    polarity = polarity ? 1 : 0;
    if (polarity == userPolarity)
        return;
    userPolarity = polarity;
    owner.supplementChanged = 1;
    polarityChanged = 1;
}

void gregisterBistateSupplement::updateChangedUserData()
{
    int32_t changed = 0, polarity = 0;
    {
        // The flag is cleared together with the copy, before storing. A change made while the
        // store is busy raises it again and is not lost.
        gmutexLock lock(owner.dataMutex);
        changed = polarityChanged;
        polarity = userPolarity;
        polarityChanged = 0;
    }
    if (!changed)
        return;
    // A failed store does not hold the new polarity back: the request is queued either way.
    if (!setRegisterInverted(polarity, owner.name)) {
        noteRegisterSettingNotStored(owner.name, "Inverted");
        // Not stored: the next commit tries again.
        gmutexLock lock(owner.dataMutex);
        polarityChanged = 1;
    }
    (new grequestApplyPolarity(*this))->queue(grequestWait::senderGoesOn);
}

// Flips the present state once for each change of effectivePolarity, going round setState and so
// round the delay. With a raw 1 and polarity 0 the state is 1; after a change to polarity 1 it
// becomes 0, as setState would give.
void gregisterBistateSupplement::applyPolarity()
{
    if (owner.error)
        return;
    {
        gmutexLock lock(owner.dataMutex);
        // Switched to 1 and back to 0 before the request ran, the polarity is equal again and the
        // state must not flip.
        if (userPolarity == effectivePolarity)
            return;
        effectivePolarity = userPolarity;
    }
    // The register's data mutex is not held from here on: the state change journals, tells
    // the indicators and the links (the one lock order, gregister.h).
    owner.setState(owner.state ? 0 : 1, 0, 1);
    if (source)
        source->storeValue();
    owner.notifySubscribers();
    sendValueToLinks();
}

void gregisterBistateSupplement::writeRemoteValue(gbyteStream& stream)
{
    stream.writeByte(owner.state && !owner.isMasked() && !owner.error ? 1 : 0);
}

std::unique_ptr<grequest> gregisterBistateSupplement::readRemoteValue(gbyteStream& stream)
{
    // The request is only built here; queuing it is left to the caller.
    return std::make_unique<grequestBistateState>(*this, stream.readByte() != 0 ? 1 : 0);
}

// Expects a state that is already 0 or 1 with the polarity applied, since it is compared directly
// with owner.state.
void gregisterBistateSupplement::applyNow(int32_t state, int32_t notifySource)
{
    const int32_t wasInError = owner.error;
    owner.setError(registerError::cleared, registerNews::quiet);
    // A repeated state ends here, unless it ended an error or is a 1 on a retrigger register; a
    // repeated 0 does not retrigger.
    if (!wasInError && state == owner.state && !(owner.retrigger && state))
        return;
    owner.setState(state, wasInError, 0);
    if (notifySource && source)
        source->storeValue();
    owner.notifySubscribers();
    sendValueToLinks();
    // A masked register still changes state and tells its subscribers, but starts no program.
    if (!owner.isMasked())
        startValueControlProgram();
}

void gregisterBistateSupplement::setState(int32_t state, int32_t forced, int32_t notifySource)
{
    // Must come before the inversion: 7 becomes 1 and then 0, whereas 7 ^ 1 would be 6.
    state = state ? 1 : 0;
    if (effectivePolarity == 1 && !forced)
        state ^= 1;
    // A delayed state needs the timer; should the system refuse its thread, the state is
    // applied at once rather than never.
    if (effectiveDelay <= 0 || forced || !gbistateDelayTimer::start()) {
        applyNow(state, notifySource);
        return;
    }
    // The list's mutex also covers pendingState and dueTime, which belong to the queued entry.
    gqueue& list = gbistateDelayTimer::pendingList();
    gmutexLock lock(list.mutex);
    if (!pending.owner) {
        // The same test as in applyNow, so a state that would change nothing takes no place in the
        // list.
        if (owner.error || state != owner.state || (owner.retrigger && state)) {
            pendingState = state;
            // The unsigned sum may wrap with the tick count: 4294967000 + 1000 gives 704.
            dueTime = getTickCount() + static_cast<uint32_t>(effectiveDelay);
            pending.queue(list);
        }
    } else if (state != pendingState) {
        // Re-armed in place: the entry keeps its turn in the list.
        pendingState = state;
        // The delay starts over on a reversal only; a repeat of the pending state keeps its due
        // time, so steady repeats cannot postpone it. With state 0 and a 1 pending, an arriving 0
        // replaces that 1.
        dueTime = getTickCount() + static_cast<uint32_t>(effectiveDelay);
    }
}

bool gregisterBistateSupplement::setDelay(int32_t milliseconds)
{
    // Counts from the next setState; an entry already pending keeps its due time.
    effectiveDelay = milliseconds;
    bool stored =
        milliseconds == delay ? deleteRegisterResponseTime(owner.name) : setRegisterResponseTime(milliseconds, owner.name);
    if (!stored)
        noteRegisterSettingNotStored(owner.name, "ResponseTime");
    return stored;
}

void gregisterBistateSupplement::applySummary(const std::vector<gregister*>& registers, int32_t setOn)
{
    size_t usable = 0, active = 0;
    for (const gregister* member : registers) {
        // Masked members and those in error are left out of both counts.
        if (member->isMasked() || member->error)
            continue;
        ++usable;
        if (member->isActive())
            ++active;
    }
    applySummary(usable, active, setOn);
}

void gregisterBistateSupplement::applySummary(size_t usable, size_t active, int32_t setOn)
{
    // With 3 usable and 1 active but setOn 0, nothing changes. With none active the state goes to
    // 0, and with none usable, as for an empty list, the register is in error.
    if (active > 0) {
        if (setOn)
            setState(1, 0, 1);
    } else if (usable > 0) {
        setState(0, 0, 1);
    } else {
        owner.setError(registerError::raised, registerNews::told);
    }
}

void gregisterBistateSupplement::applyParameterText(gstationParameter& parameter)
{
    gstr text;
    parameter.getValue(text);
    // Case does not matter, but other text, or none, is an error. The polarity still applies: with
    // polarity 1, "ON" gives state 0.
    if (!text.isNull() && text.compareNoCase(gstr("ON")) == 0)
        setState(1, 0, 1);
    else if (!text.isNull() && text.compareNoCase(gstr("OFF")) == 0)
        setState(0, 0, 1);
    else
        owner.setError(registerError::raised, registerNews::told);
}
