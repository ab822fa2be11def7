#pragma once
// When and how a string register journals its texts: its VALUE_LOG_INFO block. VALUES chooses
// the texts (all, those that are or are not an alarm, those that a pattern does or does not
// match whole); the line is PREFIX, the text, SUFFIX, with "^1" in PREFIX and SUFFIX standing
// for the register's display name.
#include <cstdint>
#include <memory>

#include "base/gbytePattern.h"
#include "base/gstr.h"
#include "definition/gparseObject.h"

class gregister;

class gstringValueLog : public gparseObject {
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
    gbytePatternList pattern;  // of INCLUDE and EXCLUDE
    gstr prefix, suffix;       // null until given

    gstringValueLog();
    ~gstringValueLog() override;

    // VALUES, PREFIX, SUFFIX; END.
    int setAttribute(int32_t token, const gstr& value) override;
    // No VALUES is NONE; a mode that journals has an empty PREFIX and SUFFIX when not given.
    void setDefaults() override;
    // A PREFIX or SUFFIX with a mode that journals nothing is a mistake of the file.
    int isComplete() override;

    // Appends the journal line of a text to out (alarm: the text is an alarm); nothing when
    // the mode does not journal it. Not for two threads at once (the match keeps its buffers).
    void composeLine(gregister& reg, const gstr& text, bool alarm, gstr& out);

private:
    std::unique_ptr<gpatternMatch> match;
};
