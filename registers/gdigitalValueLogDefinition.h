#pragma once
// When and how a digital register journals its values: the VALUE_LOG_INFO block (and the
// VALUE_LOG_STR lines, which may also stand in the register block itself). A value with a
// text of its own (VALUE_LOG_STR) is journaled with that text; any other value as the selection
// mode says, written as PREFIX, the value's name or its digits (BASE, WIDTH), SUFFIX.
#include <cstdint>

#include "base/garray.h"
#include "base/gstr.h"
#include "base/gyesNo.h"
#include "definition/gselectiveValueLog.h"

class gdigitalValueLogDefinition : public gselectiveValueLog {
public:
    gindexedPtrArray<gstr> logTexts;         // VALUE_LOG_STR, by value
    gvector<uint32_t> list;                  // the values of INCLUDE and EXCLUDE
    int32_t base = 0;                        // 0 until BASE
    int32_t width = 0;                       // 0 until WIDTH
    gyesNo useValueNames = gyesNo::notGiven; // USE_VALUE_NAMES

    // BASE, PREFIX, SUFFIX, USE_VALUE_NAMES, VALUE_LOG_STR, VALUES, WIDTH; END.
    int setAttribute(int32_t token, const gstr& value) override;
    // No VALUES is NONE; a mode that journals gets empty texts, base 10 and value names.
    void setDefaults() override;
    // A mode that journals, or NONE with nothing that only a journaling mode would use.
    int isComplete() override;

    // "value, text": 4 when the value has a text already, 3 unless the text is the last item.
    int addLogText(const gstr& value);
    // Drops the VALUE_LOG_STR texts (given without VALUE_LOG_INFO, they journal nothing).
    void discardLogTexts();
    // Whether the mode journals the value; on: the value is an alarm value in force.
    bool selects(uint32_t value, bool on) const;

private:
    // One or more values, comma separated.
    bool readSelectionList(const char* text) override;
};
