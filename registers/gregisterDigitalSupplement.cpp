/*
 * Gives a digital register its number, and derives from it the alarm state, the journal text, the
 * value's name and the program to start. The block's keywords fill tables keyed by value and make
 * one source. What a source delivers as text, a summary or a program result ends either in
 * setValue or in an error raised on the owner. setValue is the centre: it stores the number, tells
 * subscribers and links, journals it and sets the register's state. Images carry the value names,
 * while the remote and link streams carry the number.
 */
#include "registers/gregisterDigitalSupplement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/gnumFormat.h"
#include "base/grequest.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gvalueStrings.h"
#include "registers/gregister.h"
#include "registers/g2bitCollectionSource.h"
#include "registers/gbitCollectionSource.h"
#include "registers/gregisterRequests.h"
#include "registers/gdefaultValueField.h"
#include "registers/gdigitalStringsSource.h"
#include "registers/gdigitalDriverSource.h"
#include "registers/gdirectSource.h"
#include "registers/g2thresholdsSource.h"
#include "registers/gthresholdsSource.h"
#include "registers/gregisterParameterSource.h"
#include "registers/gremoteRegisterSource.h"
#include "registers/gregisterProcessorSource.h"
#include "registers/gregisterSummarySource.h"
#include "script/sclProcessorTask.h"
#include "stationobjects/gargumentList.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"

namespace {
// The pattern with each "%" the register's display name ("%%" gives "%").
gstr withDisplayName(const gstr& pattern, gregister& reg)
{
    gstr out;
    out.substitutePercent(pattern, reg.getDisplayName());
    return out;
}
}

gregisterDigitalSupplement::gregisterDigitalSupplement(gregister& owner) : gregisterSupplement(owner) {}

gregisterDigitalSupplement::~gregisterDigitalSupplement() = default;

int gregisterDigitalSupplement::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwALARM_VALUES: return addAlarmValues(value);
    case kwSOURCE: return setSource(value);
    case kwVALUE_CONTROL: return setValueControl(value);
    case kwVALUE_LOG_INFO:
        if (valueLog.mode != gdigitalValueLogDefinition::notGiven)
            return setter::givenTwice;
        if (!value.isEmpty())
            return setter::badValue;
        owner.openChild = &valueLog;
        return setter::accepted;
    case kwVALUE_LOG_STR: return valueLog.addLogText(value);
    case kwVALUE_NAME: return setValueName(value);
    // Not a refusal: gregister::setAttribute then offers the keyword to its base class.
    default: return setter::unknown;
    }
}

int gregisterDigitalSupplement::addAlarmValues(const gstr& value)
{
    // The values before a bad item stay alarm values: the line is refused, not its good part.
    const char* next = value.c_str();
    for (;;) {
        uint32_t v = 0;
        // The result is 0 for an unreadable item, 1 for the last item on the line and otherwise
        // means that more follow from next.
        const int read = parseUnsignedItem(next, next, v);
        if (read == 0)
            return setter::badValue;
        alarmValues.append(v);
        if (read == 1)
            return setter::accepted;
    }
}

// A number alone opens a nested program call; a number followed by a name refers to that program
// at once. The entry is added after every check, so a refused line leaves no empty call behind for
// startValueControl to find.
int gregisterDigitalSupplement::setValueControl(const gstr& value)
{
    uint32_t number = 0;
    const char* next = nullptr;
    const int read = parseUnsignedItem(value.c_str(), next, number);
    if (read == 0)
        return setter::badValue;
    if (valueControls.find(number))
        return setter::givenTwice;
    gstr programName;
    if (read == 2 && (programName.interpretItem(next, next) != 1 || programName.isEmpty()))
        return setter::badValue;
    gargumentList* call = valueControls.addNew(number);
    if (read == 1) {
        // Its own PROGRAM and ARGUMENT lines follow, up to its END.
        owner.openChild = call;
        return setter::accepted;
    }
    // Named like the register's own program calls: a program defined further down is found,
    // one never defined is reported by the reader.
    call->program = programTable.crossReferenceElement(programName, undefinedReferenceCount);
    return setter::accepted;
}

int gregisterDigitalSupplement::setValueName(const gstr& value)
{
    uint32_t number = 0;
    const char* next = nullptr;
    const int head = parseEntryNumber(value, valueNames, number, next);
    if (head != setter::accepted)
        return head;
    gstr name;
    if (name.interpretItem(next, next) != 1)
        return setter::badValue;
    *valueNames.addNew(number) = name.isNull() ? gstr::emptyString : std::move(name);
    return setter::accepted;
}

void gregisterDigitalSupplement::setDefaults(const gregisterStoredSettings&)
{
    // If no mode was set by the end of the block, texts given through VALUE_LOG_STR are dropped
    // too, so composeValueText finds none of them.
    if (valueLog.mode == gdigitalValueLogDefinition::notGiven) {
        valueLog.discardLogTexts();
        valueLog.mode = gdigitalValueLogDefinition::none;
    }
}

// Any level but levelNone needs at least one alarm value, because setValue turns the register on
// for those values alone.
int gregisterDigitalSupplement::isComplete() { return alarmValues.count > 0 || owner.level == gregister::levelNone; }

void gregisterDigitalSupplement::writeImage(gbyteStream& stream)
{
    stream.writeByte(static_cast<uint8_t>(gregisterKind::digital));
    if (stream.version < valueNamesVersion)
        return;
    // Names given in the block take precedence over the source's. The list is a run of entries,
    // each a 1, the number and the name, closed by a 0: names for 0 and 3 go out as 1, 0, name, 1,
    // 3, name, 0. Whatever the source writes must end the same way, since readImage reads until
    // the 0.
    if (valueNames.count() == 0) {
        if (source)
            source->writeValueNames(stream);
        else
            stream.writeByte(0);
        return;
    }
    garrayMapIterator<gstr*> it(&valueNames);
    gstr* name = nullptr;
    uint32_t v = 0;
    while (it.get(name, v)) {
        stream.writeByte(1);
        stream.writeUInt32(v);
        name->writeTo(stream);
    }
    stream.writeByte(0);
}

size_t gregisterDigitalSupplement::footprint()
{
    // A name is a string of its own beside its key; its text is counted where it is read.
    constexpr size_t perName = sizeof(gstr) + 2 * sizeof(void*) + 16;
    return sizeof *this + static_cast<size_t>(valueNames.count()) * perName;
}

void gregisterDigitalSupplement::readImage(gbyteStream& stream)
{
    // The kind byte that writeImage puts first must already have been read. The version test has
    // to match the one in writeImage, or the stream falls out of step.
    if (stream.version < valueNamesVersion)
        return;
    // Names are stored as they arrive, so a bad entry ends the read with an exception while the
    // earlier names stay in the table.
    while (stream.readByte() != 0) {
        const uint32_t v = stream.readUInt32();
        gstr name;
        name.readFrom(stream, gbadData::throws);
        if (name.isNull())
            throw fsocketError::badData;
        gstr* entry = valueNames.addNew(v);
        if (!entry)
            throw fsocketError::badData;
        *entry = std::move(name);
    }
}

void gregisterDigitalSupplement::appendDigits(gstr& out, uint32_t v, int32_t base, int32_t width)
{
    gstr digits;
    gnumFormat(base, '.', nullptr).appendToString(digits, v, 0);
    // Widths come from files and peers: held to the number writer's own limit.
    const int32_t fill = std::min(width, maxDigits);
    // Starts from the digits already there: 42 in base 10 with width 5 gets three zeros and
    // becomes 00042. A number longer than the width is written in full.
    for (int32_t i = digits.length; i < fill; ++i)
        out.appendCharacter('0');
    out.append(digits);
}

gstr gregisterDigitalSupplement::getValueName(uint32_t of)
{
    // One name of the block's own switches the source's names off altogether: a value missing from
    // the table gets a null name, not the source's, and composeValueText then writes digits.
    if (valueNames.count() > 0) {
        const gstr* name = valueNames.find(of);
        return name ? *name : gstr();
    }
    return source ? source->getValueName(static_cast<int32_t>(of)) : gstr();
}

int gregisterDigitalSupplement::findValueByName(const gstr& name, uint32_t& found)
{
    if (valueNames.count() == 0) {
        int32_t v = 0;
        if (!source || !source->findValueByName(name, v))
            return 0;
        // The source works with signed numbers; the casts here and in getValueName keep the bits,
        // so 4294967295 passes as -1 and comes back unchanged.
        found = static_cast<uint32_t>(v);
        return 1;
    }
    // The first entry in the order the names were given.
    for (int32_t i = 0; i < valueNames.elements.count; ++i) {
        if (*valueNames.elements[i] != name)
            continue;
        // The names lie in the order given, while the numbers are in a separate list of keys that
        // hold the position of their name. The position found is therefore looked up there to get
        // the number.
        for (gindexNode* node = valueNames.keys.first; node; node = node->next)
            if (node->index == i) {
                found = node->key;
                return 1;
            }
    }
    return 0;
}

void gregisterDigitalSupplement::composeValueText(uint32_t v, bool on, gstr& out)
{
    out = gstr();
    // A text of the value's own is journaled right here, and out stays null. Otherwise selects
    // decides whether the value is logged at all.
    if (const gstr* own = valueLog.logTexts.find(v)) {
        owner.writeJournal(withDisplayName(*own, owner), owner.journalKindFor(on));
        return;
    }
    if (!valueLog.selects(v, on))
        return;
    out = withDisplayName(valueLog.prefix, owner);
    gstr name;
    if (isYes(valueLog.useValueNames))
        name = getValueName(v);
    // A missing or empty name falls back to the digits: value 7 in base 10 with width 3 gives the
    // prefix, 007 and the suffix.
    if (!name.isEmpty())
        out.append(name);
    else
        appendDigits(out, v, valueLog.base, valueLog.width);
    out.append(withDisplayName(valueLog.suffix, owner));
}

void gregisterDigitalSupplement::getValueLogText(gstr& text, plogKind& kind)
{
    // A masked or failed register counts as off here, whatever its value; setValue passes the
    // alarm test's result instead.
    const bool on = !owner.isMasked() && !owner.error && owner.isActive();
    composeValueText(value, on, text);
    kind = owner.journalKindFor(on);
}

void gregisterDigitalSupplement::startValueControl()
{
    // A program tied to this very number replaces the register's general VALUE_CONTROL; the two
    // are not both started.
    const gargumentList* own = valueControls.find(value);
    owner.startTask(own ? *own : owner.valueControl);
}

int gregisterDigitalSupplement::setSource(const gstr& value)
{
    return setValueFieldOnce(value, source, owner, [this](int32_t word) {
        using made = std::unique_ptr<gvalueField<gregisterDigitalSupplement>>;
        switch (word) {
        case kwG2_PARAMETER: return made(std::make_unique<gdefaultValueField<gregisterDigitalSupplement>>(*this));
        case kwNETWORK2: return made(std::make_unique<gremoteRegisterSource<gregisterDigitalSupplement>>(*this));
        case kwPARAMETER: return made(std::make_unique<gregisterParameterSource<gregisterDigitalSupplement>>(*this));
        case kwPROCESSOR: return made(std::make_unique<gregisterProcessorSource<gregisterDigitalSupplement>>(*this));
        case kwSUMMARY: return made(std::make_unique<gregisterSummarySource<gregisterDigitalSupplement>>(*this));
        case kwSTRINGS: return made(std::make_unique<gdigitalStringsSource>(*this));
        case kwDIRECT: return made(std::make_unique<gdirectSource>(*this));
        case kwTHRESHOLDS: return made(std::make_unique<gthresholdsSource>(*this));
        case kwDIGITAL: return made(std::make_unique<gdigitalDriverSource>(*this));
        case kwG2D_THRESHOLDS: return made(std::make_unique<g2thresholdsSource>(*this));
        case kwBIT_COLLECTION: return made(std::make_unique<gbitCollectionSource>(*this));
        case kwG2D_BIT_COLLECTION: return made(std::make_unique<g2bitCollectionSource>(*this));
        // An empty pointer stands for a word that names no source of this kind.
        default: return made();
        }
    });
}

void gregisterDigitalSupplement::applyText(const gstr& text)
{
    // The whole text must be the number: "12 V" is no value.
    static const gnumFormat format(0, '.', "");
    const char* end = nullptr;
    double v = 0;
    // The range is tested before the cast, since converting a double outside the target's range is
    // undefined. "-1", "12.5" and 4294967296 are errors, 4294967295 is the highest value taken,
    // and a NaN fails because it never equals its own floor.
    if (format.parse(text.c_str(), end, v, true) != gnumFormat::valid || v < 0 || v > UINT32_MAX || v != std::floor(v)) {
        owner.setError(registerError::raised, registerNews::told);
        return;
    }
    setValue(static_cast<uint32_t>(v), valueChange::fresh);
}

void gregisterDigitalSupplement::setValue(uint32_t newValue, valueChange change)
{
    // Must be read before the next line clears the error. A number equal to the old one is news
    // after an error and goes through all the steps below; otherwise it ends here.
    const int32_t wasInError = owner.error;
    owner.setError(registerError::cleared, registerNews::quiet);
    if (!wasInError && newValue == value)
        return;
    value = newValue;
    // Only a fresh value is handed back to the source for storing.
    if (change == valueChange::fresh && source)
        source->storeValue();
    owner.notifySubscribers();
    const bool inAlarm = isAlarmValue(newValue);
    // Kept when the value returns to normal: with alarm values 3 and 5, the run 3, 5, 0 leaves 5
    // here.
    if (inAlarm)
        lastAlarmValue = newValue;
    if (!owner.isMasked()) {
        gstr text;
        composeValueText(newValue, inAlarm, text);
        owner.writeJournal(text, owner.journalKindFor(inAlarm));
    }
    // Moving from alarm value 3 to 5 gives state 1 both times, so a new value need not mean a new
    // state. When setState returns 0, the summaries are told from here.
    if (!owner.setState(inAlarm ? 1 : 0, wasInError, 0))
        owner.notifySummaries(2);
    sendValueToLinks();
    owner.refreshIndicators();
    // A masked register has still stored its number, set its state and sent the value to the
    // links; what it goes without is the journal text above and the control program below.
    if (owner.isMasked())
        return;
    startValueControl();
}

void gregisterDigitalSupplement::writeRemoteValue(gbyteStream& stream) { stream.writeUInt32(value); }

std::unique_ptr<grequest> gregisterDigitalSupplement::readRemoteValue(gbyteStream& stream)
{
    // The number is not applied here; it is handed to the caller inside a request.
    return std::make_unique<grequestDigitalValue>(*this, stream.readUInt32());
}

void gregisterDigitalSupplement::writeLinkValue(gbyteStream& stream)
{
    stream.writeUInt32(value);
    if (stream.version >= alarmValueVersion)
        stream.writeUInt32(lastAlarmValue);
}

void gregisterDigitalSupplement::readLinkValue(gbyteStream& stream)
{
    // Both numbers are read before either member changes, so a read that throws leaves the old
    // pair intact. From an older peer the value itself serves as the last alarm value. Nothing is
    // journaled or announced, as setValue is not involved.
    const uint32_t v = stream.readUInt32();
    const uint32_t alarm = stream.version >= alarmValueVersion ? stream.readUInt32() : v;
    value = v;
    lastAlarmValue = alarm;
}

void gregisterDigitalSupplement::applySummary(const std::vector<gregister*>& registers)
{
    size_t usable = 0, active = 0;
    for (const gregister* member : registers) {
        // Masked and failed members count neither as usable nor as active: of five members with
        // one masked, one in error and two of the rest active, usable is 3 and the value becomes
        // 2.
        if (member->isMasked() || member->error)
            continue;
        ++usable;
        if (member->isActive())
            ++active;
    }
    applySummary(usable, active);
}

void gregisterDigitalSupplement::applySummary(size_t usable, size_t active)
{
    // Usable members of which none is active give the value 0; having no usable member, as with an
    // empty list, is an error instead.
    if (usable > 0)
        setValue(static_cast<uint32_t>(active), valueChange::fresh);
    else
        owner.setError(registerError::raised, registerNews::told);
}

void gregisterDigitalSupplement::applyProcessorResult(sclProcessorTask& task)
{
    // The mask result comes first: when it is set, the program's number is not looked at.
    if (task.getMaskResult()) {
        owner.setAutoMasked(maskState::masked);
        return;
    }
    uint32_t result = 0;
    if (task.getResultUnsigned(result))
        setValue(result, valueChange::fresh);
    else
        owner.setError(registerError::raised, registerNews::told);
}
