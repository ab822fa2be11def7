/*
 * Reads DRIVER and MASK blocks. Each COMMAND, REPLY, RESPONSE or MESSAGE line becomes an entry
 * that parses itself and is then put at the head of one of two chains, which the find methods
 * search by name. A message names its mask through the station's mask table, so the MASK block may
 * come later. The remaining keywords fill patterns and numbers directly.
 */
#include "stationobjects/gdriverDefinition.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "stationobjects/gmaskTable.h"

namespace {

// The name item of an entry: it must be followed by a comma.
bool readName(gstr& name, const char*& at)
{
    const char* next = nullptr;
    // The caller's position moves on only after a complete name, a comma included.
    if (name.interpretItem(at, next) != 2 || name.isEmpty())
        return false;
    at = next;
    return true;
}

template <typename entry>
const entry* findNamed(const entry* head, const gstr& name)
{
    for (const entry* e = head; e; e = e->next.get())
        if (e->name == name)
            return e;
    return nullptr;
}

// What may follow an entry's second item: nothing, or in the full form one more name. read is
// the second item's answer (2 when a comma follows it).
bool readLastName(int read, int fullForm, const char*& next, gstr& lastName)
{
    // read 1 means the text ended after the second item, which is fine in both forms. After a
    // comma the short form fails, and the full form needs exactly one more non-empty name: "a, b,
    // c" passes, while "a, b," and "a, b, c, d" do not.
    if (read != 2)
        return true;
    if (!fullForm)
        return false;
    // The start is copied because next is also where interpretItem stores the new position.
    const char* at = next;
    return lastName.interpretItem(at, next) == 1 && !lastName.isEmpty();
}

template <typename entry>
int addEntry(std::unique_ptr<entry>& head, int32_t kind, const gstr& value, int fullForm)
{
    auto made = std::make_unique<entry>();
    made->kind = kind;
    const char* next = nullptr;
    // The entry is linked only after it parsed and its name proved new, so a refused one is simply
    // freed. The name must be unique in the whole chain, whatever the kind: a REPLY cannot reuse
    // the name of a COMMAND, nor a MESSAGE that of a RESPONSE.
    if (made->parse(value.c_str(), next, fullForm) != 1 || findNamed(head.get(), made->name))
        return setter::badValue;
    // The old chain must move into the new entry before head is overwritten, or the assignment
    // would free it.
    made->next = std::move(head);
    head = std::move(made);
    return setter::accepted;
}

} // namespace

int gdriverMessageDefinition::parse(const char* text, const char*& next, int fullForm)
{
    const char* at = text;
    if (!readName(name, at))
        return 0;
    gstr maskName;
    int read = maskName.interpretItem(at, next);
    if (read == 0 || maskName.isEmpty())
        return 0;
    // A mask not yet defined is entered as an undefined reference, and the pointer kept here is
    // the one its MASK block will fill in.
    mask = maskTable.crossReferenceElement(maskName, undefinedReferenceCount);
    return readLastName(read, fullForm, next, replyName) ? 1 : 0;
}

int gdriverCommandText::parse(const char* text, const char*& next, int fullForm)
{
    const char* at = text;
    if (!readName(name, at))
        return 0;
    gstr part;
    int read = part.interpretItem(at, next);
    // Unlike a mask name, the text to send may be empty; only an unreadable item is refused.
    if (read == 0)
        return 0;
    // markers and parts run in step: the marker at an index tells what the part at that index is,
    // so the two must grow together.
    markers.push_back(literal);
    parts.push_back(std::move(part));
    return readLastName(read, fullForm, next, responseName) ? 1 : 0;
}

gdriverDefinition::~gdriverDefinition()
{
    // Long chains would recurse through the unique pointers.
    while (messages)
        messages = std::move(messages->next);
    // The assignment detaches the rest of the chain before the old head is deleted, so each
    // deletion finds no successor and goes only one level deep.
    while (commands)
        commands = std::move(commands->next);
}

int gdriverDefinition::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwCOMMAND: return addEntry(commands, gdriverCommandText::command, value, 1);
    case kwREPLY: return addEntry(commands, gdriverCommandText::reply, value, 0);
    case kwRESPONSE: return addEntry(messages, gdriverMessageDefinition::response, value, 0);
    case kwMESSAGE: return addEntry(messages, gdriverMessageDefinition::message, value, 1);
    case kwPREFIX: return parsePatternOnce(value, prefix, false);
    case kwSUFFIX: return parsePatternOnce(value, suffix, false);
    case kwERROR_PATTERN: return parsePatternOnce(value, errorPattern, true);
    case kwERROR_PATTERN2: return parsePatternOnce(value, errorPattern, false);
    case kwDELAY: return parseDelayOnce(value, delay, false);
    default: return gtitledObject::setAttribute(token, value);
    }
}

void gdriverDefinition::setDefaults()
{
    if (delay.isForever())
        delay = gtimeout(0);
    gtitledObject::setDefaults();
}

const gdriverMessageDefinition* gdriverDefinition::findMessage(const gstr& name) const { return findNamed(messages.get(), name); }

const gdriverCommandText* gdriverDefinition::findCommand(const gstr& name) const { return findNamed(commands.get(), name); }

int gmaskDefinition::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwPREFIX: return parsePatternOnce(value, prefix, false);
    case kwPATTERN: return parsePatternOnce(value, pattern, true);
    case kwPATTERN2: return parsePatternOnce(value, pattern, false);
    case kwSUFFIX: return parsePatternOnce(value, suffix, false);
    case kwERROR_PATTERN: return parsePatternOnce(value, errorPattern, true);
    case kwERROR_PATTERN2: return parsePatternOnce(value, errorPattern, false);
    case kwTIMEOUT: return parseDelayOnce(value, timeout, true);
    case kwBUFFER_SIZE: return parseIntegerOnce(value, bufferSize, 0, 1);
    default: return gtitledObject::setAttribute(token, value);
    }
}

// No timeout is filled in, unlike the driver's delay, so a mask without TIMEOUT stays incomplete.
void gmaskDefinition::setDefaults() { gtitledObject::setDefaults(); }

// Prefix, suffix and error pattern may be missing; a pattern, a finite timeout and a buffer size
// may not.
int gmaskDefinition::isComplete() { return pattern.isGiven() && !timeout.isForever() && bufferSize > 0; }

gdatabaseTableType* gdriverDefinition::getClass() const { return &driverType; }
gdatabaseTableType* gmaskDefinition::getClass() const { return &maskType; }
