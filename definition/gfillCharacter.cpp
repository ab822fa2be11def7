/*
 * Parses a fill character, changing nothing unless the item is one byte or a permitted NONE.
 */
#include "definition/gfillCharacter.h"

#include "base/gstr.h"

int gfillCharacter::parse(const char* text, const char*& next, bool noneAllowed)
{
    gstr item;
    const char* after = nullptr;
    int result = item.interpretItem(text, after);
    if (result == 0)
        return 0;
    if (item.length == 1) {
        character = static_cast<uint8_t>(item.data[0]);
        state = givenCharacter;
    } else if (noneAllowed && item.compareNoCase(gstr("NONE")) == 0) {
        // The character member keeps its earlier byte, so state has to be looked at first.
        state = givenNone;
    } else {
        return 0;
    }
    next = after;
    return result;
}
