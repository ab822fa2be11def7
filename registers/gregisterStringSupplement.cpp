/*
 * Keeps the text of a string register and derives the alarm state from it. Sources, requests,
 * summaries and processor programs all deliver through setValue, which stores the text, matches it
 * against the alarm patterns and passes the result to the register's setState. The mutex guards
 * the text and the matching; telling subscribers, summaries, links and indicators happens after it
 * is released.
 */
#include "registers/gregisterStringSupplement.h"

#include <algorithm>
#include <utility>

#include "base/gbyteStream.h"
#include "base/grequest.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterRequests.h"
#include "registers/gdefaultValueField.h"
#include "registers/gdriverObjectFilterSource.h"
#include "registers/gregisterFilterSource.h"
#include "registers/gregisterLiteralSource.h"
#include "registers/gregisterStringSource.h"
#include "registers/gregisterParameterSource.h"
#include "registers/gremoteRegisterSource.h"
#include "registers/gregisterProcessorSource.h"
#include "registers/gregisterSummarySource.h"
#include "script/sclProcessorTask.h"

namespace {
// Null and empty are different texts here: a source that delivers no text is news.
bool sameText(const gstr& a, const gstr& b) { return a.isNull() == b.isNull() && a == b; }
}

gregisterStringSupplement::gregisterStringSupplement(gregister& owner) : gregisterSupplement(owner), text(gstr::emptyString) {}

gregisterStringSupplement::~gregisterStringSupplement() = default;

// Compiles the pattern before storing it, so a malformed one is refused and leaves the list
// unchanged.
int gregisterStringSupplement::addAlarmPattern(const gstr& value, bool bracesLiteral)
{
    auto compiled = std::make_unique<gbytePatternList>();
    const char* next = nullptr;
    if (compiled->parseItem(value.c_str(), next, bracesLiteral) != 1)
        return setter::badValue;
    alarmPatterns.push_back(std::move(compiled));
    return setter::accepted;
}

int gregisterStringSupplement::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwSOURCE: return setSource(value);
    case kwTRIGGER: return addAlarmPattern(value, true);
    case kwTRIGGER2: return addAlarmPattern(value, false);
    // Opens a block of its own: the keyword takes no value, and the mode shows whether the block
    // was already given.
    case kwVALUE_LOG_INFO:
        if (valueLog.mode != gstringValueLog::notGiven)
            return setter::givenTwice;
        if (!value.isEmpty())
            return setter::badValue;
        owner.openChild = &valueLog;
        return setter::accepted;
    default: return setter::unknown;
    }
}

void gregisterStringSupplement::setDefaults(const gregisterStoredSettings&)
{
    if (valueLog.mode == gstringValueLog::notGiven)
        valueLog.mode = gstringValueLog::none;
}

// A register with an alarm level needs at least one pattern, since without any its text could
// never raise the alarm.
int gregisterStringSupplement::isComplete() { return !alarmPatterns.empty() || owner.level == gregister::levelNone; }

void gregisterStringSupplement::writeImage(gbyteStream& stream) { stream.writeByte(static_cast<uint8_t>(gregisterKind::string)); }

size_t gregisterStringSupplement::footprint() { return sizeof *this; }

// Returns a copy made under the mutex, so other threads can use it while the queue thread replaces
// the text.
gstr gregisterStringSupplement::getText()
{
    gmutexLock lock(mutex);
    return text;
}

// One matching pattern is enough; they are tried from the last added to the first. The lock also
// covers match, which all searches share. setValue calls this while holding the mutex, so the
// mutex must admit the same thread twice.
int gregisterStringSupplement::matchesAlarm(const gstr& candidate)
{
    gmutexLock lock(mutex);
    const gbyteSpan span{candidate.c_str(), static_cast<uint32_t>(candidate.length)};
    for (auto p = alarmPatterns.rbegin(); p != alarmPatterns.rend(); ++p) {
        gbytePatternList* parts[1] = {p->get()};
        if (match.find(parts, 1, span, 1, 1) == 1)
            return 1;
    }
    return 0;
}

// Counts as an alarm only when the register is set and neither masked nor in error; that choice
// governs both the wording and the journal kind.
void gregisterStringSupplement::getValueLogText(gstr& out, plogKind& kind)
{
    const bool alarm = !owner.isMasked() && !owner.error && owner.state;
    {
        gmutexLock lock(mutex);
        out = gstr();
        valueLog.composeLine(owner, text, alarm, out);
    }
    kind = owner.journalKindFor(alarm);
}

// Maps the word after SOURCE to a new source that feeds this supplement; an unknown word gives a
// null pointer.
int gregisterStringSupplement::setSource(const gstr& value)
{
    return setValueFieldOnce(value, source, owner, [this](int32_t word) {
        using made = std::unique_ptr<gvalueField<gregisterStringSupplement>>;
        switch (word) {
        case kwFILTER: return made(std::make_unique<gregisterFilterSource>(*this));
        case kwG2D_FILTER: return made(std::make_unique<gdriverObjectFilterSource>(*this));
        case kwLITERAL: return made(std::make_unique<gregisterLiteralSource>(*this));
        case kwSTRING: return made(std::make_unique<gregisterStringSource>(*this));
        case kwG2_PARAMETER: return made(std::make_unique<gdefaultValueField<gregisterStringSupplement>>(*this));
        case kwNETWORK2: return made(std::make_unique<gremoteRegisterSource<gregisterStringSupplement>>(*this));
        case kwPARAMETER: return made(std::make_unique<gregisterParameterSource<gregisterStringSupplement>>(*this));
        case kwPROCESSOR: return made(std::make_unique<gregisterProcessorSource<gregisterStringSupplement>>(*this));
        case kwSUMMARY: return made(std::make_unique<gregisterSummarySource<gregisterStringSupplement>>(*this));
        default: return made();
        }
    });
}

void gregisterStringSupplement::applyParameterText(gstationParameter& parameter)
{
    gstr parameterText;
    parameter.getValue(parameterText);
    setValue(std::move(parameterText), valueChange::fresh);
}

// Takes a new text and carries out everything that depends on it. The same text again ends early,
// unless the register was in error: "A" arriving after an error on "A" is processed in full, with
// setState forced, so that the recovery is reported.
void gregisterStringSupplement::setValue(gstr newText, valueChange change)
{
    // Saved first, because setError on the next line clears it.
    const int32_t wasInError = owner.error;
    owner.setError(registerError::cleared, registerNews::quiet);
    int32_t matched = 0;
    gstr line;
    {
        gmutexLock lock(mutex);
        if (!wasInError && sameText(newText, text))
            return;
        text = std::move(newText);
        matched = matchesAlarm(text);
        // For a masked register the line stays null, and writeJournal below then writes nothing.
        if (!owner.isMasked())
            valueLog.composeLine(owner, text, matched != 0, line);
    }
    // Only fresh values go to the source for storing.
    if (change == valueChange::fresh && source)
        source->storeValue();
    owner.notifySubscribers();
    owner.writeJournal(line, owner.journalKindFor(matched != 0));
    // A result of 0 can mean that the text changed while the alarm state did not, so the summaries
    // are told here with 2.
    if (!owner.setState(matched, wasInError, 0))
        owner.notifySummaries(2);
    sendValueToLinks();
    owner.refreshIndicators();
    if (!owner.isMasked())
        startValueControlProgram();
}

void gregisterStringSupplement::writeRemoteValue(gbyteStream& stream) { getText().writeTo(stream); }

// Only reads the text here; the change itself waits in the returned request until the queue thread
// runs it.
std::unique_ptr<grequest> gregisterStringSupplement::readRemoteValue(gbyteStream& stream)
{
    gstr received;
    received.readFrom(stream, gbadData::throws);
    return std::make_unique<grequestStringValue>(*this, std::move(received));
}

void gregisterStringSupplement::writeLinkValue(gbyteStream& stream) { getText().writeTo(stream); }

// Replaces the text alone: no pattern is matched, and nothing is journaled or passed on.
void gregisterStringSupplement::readLinkValue(gbyteStream& stream)
{
    gstr received;
    received.readFrom(stream, gbadData::throws);
    gmutexLock lock(mutex);
    text = std::move(received);
}

// Leaves out members that are masked or in error. The walk runs backwards to give the other
// overload its last-first order.
void gregisterStringSupplement::applySummary(const std::vector<gregister*>& registers)
{
    size_t usable = 0;
    std::vector<gregister*> active;
    for (auto r = registers.rbegin(); r != registers.rend(); ++r) {
        gregister* member = *r;
        if (member->isMasked() || member->error)
            continue;
        ++usable;
        if (member->isActive())
            active.push_back(member);
    }
    applySummary(usable, active);
}

void gregisterStringSupplement::applySummary(size_t usable, const std::vector<gregister*>& activeLastFirst)
{
    // Without a single usable member the summary cannot be known, which is an error. Usable
    // members of which none is active are no error: the text then simply holds no names.
    if (usable == 0) {
        owner.setError(registerError::raised, registerNews::told);
        return;
    }
    // The names are read now, not when the members turned active: a renamed member shows its
    // new name.
    std::vector<gstr> names;
    names.reserve(activeLastFirst.size());
    for (gregister* member : activeLastFirst)
        names.push_back(member->getDisplayName());
    // Sorts without regard to case, and names equal in that sense keep their last-first order.
    // Active members "pump" and "Door" give "Door", a carriage return, then "pump".
    std::stable_sort(names.begin(), names.end(), [](const gstr& a, const gstr& b) { return a.compareNoCase(b) < 0; });
    gstr joined("");
    for (size_t i = 0; i < names.size(); ++i) {
        if (i)
            joined.appendCharacter('\r');
        joined.append(names[i]);
    }
    setValue(joined, valueChange::fresh);
}

// A mask asked for by the program takes precedence: the result is then not read and the text stays
// as it was. A program that ends without a string result puts the register in error.
void gregisterStringSupplement::applyProcessorResult(sclProcessorTask& task)
{
    if (task.getMaskResult()) {
        owner.setAutoMasked(maskState::masked);
        return;
    }
    gstr result;
    if (task.getResultString(result))
        setValue(result, valueChange::fresh);
    else
        owner.setError(registerError::raised, registerNews::told);
}
