/*
 * Recognises a device's reply while it is still arriving. Each byte goes into a window of the
 * latest input, and the whole window is then matched again, first against the template's error
 * elements and then against its response elements. The first byte that completes a list ends the
 * reply. Values read on the way go into the shared run, while the positions of the elements go
 * into one record per list. reset() has to come before each new reply, and recordOutcome() has to
 * come after the outcome and before the next reset().
 */
#include "drivers/g2replyMatcher.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/gbytePattern.h"
#include "base/plog.h"
#include "stationobjects/gmessageElementList.h"
#include "drivers/g2serialTransaction.h"
#include "drivers/jserialPort.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "resources/stringIds.h"
#include "drivers/gcustomPollInfo.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/g2driverParameterValueHashtable.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gmessageElement.h"

namespace {
constexpr int stringDuplicateValue = 59331;
}

// The buffer gets its full size here and keeps it, because both records and their positions hold
// pointers into it. A negative size gives an empty buffer.
g2replyMatcher::g2replyMatcher(g2serialTransaction& run, const g2commandResponseTemplate& crTemplate, int32_t bufferSize)
    : run(run), crTemplate(crTemplate), responseElements(crTemplate.responseElements), errorElements(crTemplate.errorElements),
      buffer(static_cast<size_t>(bufferSize > 0 ? bufferSize : 0)), response(buffer.data(), crTemplate.responseElements),
      error(buffer.data(), crTemplate.errorElements)
{
    reset();
}

void g2replyMatcher::reset()
{
    fill = 0;
    response.reset(buffer.data());
    error.reset(buffer.data());
    run.startReply();
    run.useMatchRecord(nullptr);
}

// Yields pending until a list matches. Errors are tried first, so a reply that fits both lists
// counts as an error reply. An empty response list never matches, so such a template cannot give
// validReply.
exchangeOutcome g2replyMatcher::take(char byte)
{
    // Without a buffer nothing can match, and receive() then runs on to its deadline or an abort.
    if (buffer.empty())
        return exchangeOutcome::pending;
    if (fill < static_cast<int32_t>(buffer.size())) {
        buffer[static_cast<size_t>(fill++)] = byte;
    } else {
        // A full window drops its oldest byte: with size 4, ABCD followed by E becomes BCDE and
        // fill stays 4. The bytes have moved, so both records must follow before the next match.
        std::memmove(buffer.data(), buffer.data() + 1, buffer.size() - 1);
        buffer.back() = byte;
        response.slide(buffer.data());
        error.slide(buffer.data());
    }
    // A value given twice spoils the whole reply, whichever list it was read for.
    bool errorMatched = match(errorElements, error);
    if (!run.duplicateValue().isNull())
        return exchangeOutcome::noReply;
    if (errorMatched)
        return exchangeOutcome::errorReply;
    bool responseMatched = match(responseElements, response);
    if (!run.duplicateValue().isNull())
        return exchangeOutcome::noReply;
    return responseMatched ? exchangeOutcome::validReply : exchangeOutcome::pending;
}

exchangeOutcome g2replyMatcher::receive(jserialPort& port, gtimeout wait, const gstr& deviceName)
{
    // One deadline covers the whole reply; arriving bytes do not extend it here. A longer wait is
    // cut to longestReplyWait.
    port.setReplyDeadline(getTickCount() + std::min(wait.milliseconds, longestReplyWait));
    unsigned char byte = 0;
    while (port.readUntilDeadline(byte)) {
        const exchangeOutcome outcome = take(static_cast<char>(byte));
        // take() gives noReply for a duplicate value alone, so the message can name that value.
        // The read ends here without waiting for the deadline.
        if (outcome == exchangeOutcome::noReply) {
            gstr pattern, text;
            pattern.loadString(stringDuplicateValue);
            text.appendFormat(pattern, deviceName, run.duplicateValue());
            plog::write(text, plogKind::ordinary, plogWindow::shown, plogReach::forwarded);
        }
        if (outcome != exchangeOutcome::pending)
            return outcome;
    }
    return port.replyReadAborted() ? exchangeOutcome::aborted : exchangeOutcome::noReply;
}

// Copies what the last match left for the script's record. An outcome other than validReply or
// errorReply stores just the outcome itself.
void g2replyMatcher::recordOutcome(gcustomPollInfo& info, exchangeOutcome outcome) const
{
    info.outcome = outcome;
    if (outcome == exchangeOutcome::validReply) {
        const int32_t count = responseElements.elements.count;
        for (int32_t i = 0; i < count && static_cast<size_t>(i) + 1 < response.positions.size(); ++i) {
            const char* end = response.positions[static_cast<size_t>(i) + 1];
            const gmessageElement* e = responseElements.elements.data[i];
            const gobject* named = e->namedValueEntry();
            if (!named)
                named = e->namedDataEntry();
            // An element skipped by its condition has no end position, and one without a name has
            // nothing to be filed under.
            if (!end || !named)
                continue;
            // The text of an element runs from the position before it to its own end: with
            // positions 0, 2 and 5, element 1 gives the three bytes from offset 2.
            const char* begin = response.positionBefore(i);
            auto* entry = new gpollReplyEntry();
            entry->name = named->name;
            entry->text.assign(begin, static_cast<int32_t>(end - begin));
            if (info.addReply(entry) && !info.firstReply)
                info.firstReply = entry;
        }
    } else if (outcome == exchangeOutcome::errorReply) {
        jhashIterator it(run.errorCodeTable());
        g2transactionValue* code = nullptr;
        while (it.get(code)) {
            auto* entry = new gpollErrorEntry();
            entry->name = code->name;
            entry->form = code->form;
            entry->number = code->integer;
            entry->text = code->text;
            info.addError(entry);
        }
        // The lookup needs the entries added above, so it has to follow the loop.
        const gdriver* driver = crTemplate.owner;
        if (driver && driver->errorHandling.errorCode)
            info.lastError = info.findError(driver->errorHandling.errorCode->name);
    }
}

// Tries every byte of the window as the start of the reply and takes the first start that passes
// all elements. On success the run keeps the values read from that start; on failure it keeps
// none.
bool g2replyMatcher::match(const gmessageElementList& elements, gmatchRecord& record)
{
    int32_t count = elements.elements.count;
    if (count == 0)
        return false;
    run.useMatchRecord(&record);
    const char* end = buffer.data() + fill;
    int32_t best = -1;
    std::vector<const char*> positions;
    std::vector<const char*> bestPositions;
    for (const char* start = buffer.data(); start < end; ++start) {
        // Each start is a new reading of the reply: it keeps none of another start's values.
        run.clearReplyValues();
        int32_t passed = advance(elements, start, positions);
        // Strictly greater, so the earliest of equally good starts stays: if starts 0, 2 and 3
        // pass 1, 2 and 2 elements, the positions of start 2 are kept.
        if (passed > best) {
            best = passed;
            bestPositions = positions;
        }
        if (passed == count) {
            record.positions = positions;
            return true;
        }
    }
    // advance() has overwritten the record with each start it tried, so the furthest one is put
    // back.
    if (best >= 0)
        record.positions = bestPositions;
    run.clearReplyValues();
    return false;
}

// Returns how many leading elements passed from this start; count means a full match. An element
// whose condition is false counts as passed.
int32_t g2replyMatcher::advance(const gmessageElementList& elements, const char* start, std::vector<const char*>& positions)
{
    int32_t count = elements.elements.count;
    // Entry i + 1 is the end of element i, and null marks an element that was skipped or not
    // reached.
    positions.assign(static_cast<size_t>(count) + 1, nullptr);
    positions[0] = start;
    // The elements read positions through the run's record while they match.
    gmatchRecord* record = elements.errorList ? &error : &response;
    record->positions = positions;
    const char* end = buffer.data() + fill;
    const char* cursor = start;
    int32_t i = 0;
    while (i < count) {
        gmessageElement* e = elements.elements.data[i];
        if (e->condition && !e->condition->evaluate(run)) {
            ++i;
            continue;
        }
        if (e->jointPattern()) {
            // Consecutive pattern elements are found together, as one pattern.
            std::vector<gbytePatternList*> parts;
            int32_t first = i;
            // A pattern whose condition is false ends the group. The outer loop steps over it, and
            // patterns after it form a new group searched from the cursor.
            while (i < count && elements.elements.data[i]->jointPattern() &&
                   !(elements.elements.data[i]->condition && !elements.elements.data[i]->condition->evaluate(run))) {
                parts.push_back(elements.elements.data[i]->jointPattern());
                ++i;
            }
            gpatternMatch found;
            gbyteSpan span{cursor, static_cast<uint32_t>(end - cursor)};
            // The group passes or fails as a whole, so a failure counts none of its elements.
            if (!found.find(parts.data(), static_cast<int>(parts.size()), span, 1, 0))
                return first;
            // For a group of two that starts at element 1, the ends go to entries 2 and 3; i is
            // then 3, so the cursor continues from entry 3.
            for (size_t k = 0; k < parts.size(); ++k)
                positions[static_cast<size_t>(first) + k + 1] = found.position(static_cast<int>(k) + 1);
            cursor = positions[static_cast<size_t>(i)];
            record->positions = positions;
            continue;
        }
        if (e->match(run, cursor, end - cursor) != elementMatch::matched)
            return i;
        positions[static_cast<size_t>(i) + 1] = cursor;
        record->positions = positions;
        ++i;
    }
    return count;
}

// Gives the request's parameter values as text to put after a name, such as " (A = 1, B = 2)" for
// a bistate A and an analog B, or empty text when there are none.
gstr g2replyMatcher::parameterText() const
{
    const g2driverParameterValueHashtable* values = run.requestValues();
    std::vector<const gtypedValue*> sorted;
    if (values) {
        jhashIterator it(*values);
        gtypedValue* v = nullptr;
        while (it.get(v))
            sorted.push_back(v);
    }
    gstr text;
    text.setLength(0);
    if (sorted.empty())
        return text;
    // The table's iteration order is not one to rely on; sorting by name gives the same values the
    // same text each time.
    std::sort(sorted.begin(), sorted.end(),
              [](const gtypedValue* a, const gtypedValue* b) { return a->name.compare(b->name) < 0; });
    text.append(" (");
    for (size_t k = 0; k < sorted.size(); ++k) {
        const gtypedValue* v = sorted[k];
        text.append(v->name);
        text.append(" = ");
        if (v->kind == valueKind::bistate || v->kind == valueKind::digital) {
            text.appendUnsigned(v->integer);
        } else if (v->kind == valueKind::analog) {
            text.append(formatUserNumber("%g", v->real).c_str());
        } else {
            // The guillemets of the system's code page, as the capture's other texts have them.
            text.append(gstr::loaded(stringId::openQuote));
            text.appendEscaped(v->text, false);
            text.append(gstr::loaded(stringId::closeQuote));
        }
        text.append(k + 1 < sorted.size() ? ", " : ")");
    }
    return text;
}
