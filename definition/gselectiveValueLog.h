#pragma once
// What the value logs of digital and string registers share: VALUES chooses all values, those
// that are or are not an alarm, or those that a list does (INCLUDE) or does not (EXCLUDE)
// name; each journaled line is PREFIX, the value, SUFFIX. Each log reads its own list.
#include <cstdint>

#include "base/gstr.h"
#include "definition/gparseObject.h"

class gselectiveValueLog : public gparseObject {
public:
    enum selection : int32_t {
        notGiven = logValues::notGiven,
        none = logValues::none,
        all = logValues::all,
        onState = logValues::onState,
        offState = logValues::offState,
        include = 5,
        exclude = 6,
    };

    int32_t mode = notGiven;
    gstr prefix, suffix; // null until given

    // PREFIX, SUFFIX, VALUES; END.
    int setAttribute(int32_t token, const gstr& value) override;
    // No VALUES is NONE; a mode that journals has an empty PREFIX and SUFFIX when not given.
    void setDefaults() override;

protected:
    // Reads the list after INCLUDE or EXCLUDE, which ends the value; false leaves the log as it was.
    virtual bool readSelectionList(const char* list) = 0;
    // Whether the mode journals a value (alarm: it is an alarm; listed: the list names it).
    bool selects(bool alarm, bool listed) const;
    // PREFIX or SUFFIX given with a mode that journals nothing.
    bool textsWithoutLog() const { return mode == none && !(prefix.isNull() && suffix.isNull()); }
};
