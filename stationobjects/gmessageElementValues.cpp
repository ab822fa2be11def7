/*
 * Resolves references to integer values in two stages. While the definition is parsed, a name is
 * bound to an entry of the list and fixed as a number; while a reply is matched, the run is asked
 * for the value under that name.
 */
#include "stationobjects/gmessageElementValues.h"

#include "definition/gdatabaseTableType.h"
#include "stationobjects/gmessageElementList.h"
#include "definition/gparseObject.h"
#include "drivers/g2serialTransaction.h"
#include "stationobjects/g2replyRun.h"
#include "stationobjects/gnumberEncoding.h"

g2namedValue* referIntegerValue(gmessageElementList& list, const gstr& name)
{
    // Looked up before the cross-reference, which would enter the name or count a reference even
    // for a text.
    g2namedValue* existing = list.namedValues.findElement(name);
    if (existing && existing->form != fieldForm::none && existing->form != fieldForm::number)
        return nullptr;
    g2namedValue* entry = list.namedValues.crossReferenceElement(name, undefinedReferenceCount);
    // The first use fixes the form, so a later use of the name as a text can be detected.
    if (entry->form == fieldForm::none)
        entry->form = fieldForm::number;
    return entry;
}

int parseIntegerValueReference(gmessageElementList* list, const gstr& value, g2namedValue*& entry, int32_t& adjustment)
{
    gstr name;
    const char* next = nullptr;
    int result = name.interpretItem(value.c_str(), next);
    if (result == 0 || name.length == 0 || !list)
        return setter::badValue;
    int32_t read = 0;
    // A comma obliges an integer to follow; "name" alone leaves the adjustment 0.
    if (result == 2 && parseInteger(next, read) != 1)
        return setter::badValue;
    // Done last, because it can add the name to the list and nothing after it may refuse the line.
    g2namedValue* found = referIntegerValue(*list, name);
    if (!found)
        return setter::badValue;
    entry = found;
    adjustment = read;
    return setter::accepted;
}

bool integerValue(const g2replyRun& run, const gstr& name, int64_t& value)
{
    const g2transactionValue* v = run.findValue(name);
    if (!v || v->form != fieldForm::number)
        return false;
    value = v->integer;
    return true;
}

int decodeReplyNumber(const gnumberEncoding& encoding, const char*& cursor, int64_t available, uint32_t& value)
{
    if (available < 0)
        return 0;
    // Clamped rather than cast: 3000000000 available bytes become 2147483647, not a negative
    // count.
    int32_t bounded = available > INT32_MAX ? INT32_MAX : static_cast<int32_t>(available);
    return encoding.decode(cursor, bounded, value);
}
