/*
 * Reads which values a log journals and decides for one value whether it is chosen. The modes
 * common to all logs go through parseLogValues; INCLUDE and EXCLUDE are handled here, with the
 * list itself read by the derived class. selects then combines the stored mode with the two facts
 * its caller supplies.
 */
#include "definition/gselectiveValueLog.h"

#include "definition/gkeywordTokens.h"

int gselectiveValueLog::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwPREFIX: return parseTextOnce(value, prefix);
    case kwSUFFIX: return parseTextOnce(value, suffix);
    case kwVALUES: {
        int32_t word = -1;
        int read = 0;
        const char* next = nullptr;
        const int answer = parseLogValues(value, mode, word, read, next);
        if (answer != setter::unknown)
            return answer;
        if (word != kwINCLUDE && word != kwEXCLUDE)
            return setter::badValue;
        if (read != 2 || !readSelectionList(next))
            return setter::badValue;
        // Stored only after the list was read, so a refused line leaves VALUES not given.
        mode = word == kwINCLUDE ? include : exclude;
        return setter::accepted;
    }
    default: return gparseObject::setAttribute(token, value);
    }
}

void gselectiveValueLog::setDefaults()
{
    if (mode == notGiven)
        mode = none;
    // With mode none the texts stay as given or null, which textsWithoutLog relies on.
    if (mode != none) {
        if (prefix.isNull())
            prefix = gstr::emptyString;
        if (suffix.isNull())
            suffix = gstr::emptyString;
    }
    gparseObject::setDefaults();
}

bool gselectiveValueLog::selects(bool alarm, bool listed) const
{
    switch (mode) {
    case all: return true;
    case onState: return alarm;
    case offState: return !alarm;
    case include: return listed;
    case exclude: return !listed;
    default: return false;
    }
}
