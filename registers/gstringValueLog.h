#pragma once
// When and how a string register journals its texts: its VALUE_LOG_INFO block. VALUES chooses
// the texts (all, those that are or are not an alarm, those that a pattern does or does not
// match whole); the line is PREFIX, the text, SUFFIX, with "^1" in PREFIX and SUFFIX standing
// for the register's display name.
#include <cstdint>
#include <memory>

#include "base/gbytePattern.h"
#include "base/gstr.h"
#include "definition/gselectiveValueLog.h"

class gregister;

class gstringValueLog : public gselectiveValueLog {
public:
    gbytePatternList pattern; // of INCLUDE and EXCLUDE

    gstringValueLog();
    ~gstringValueLog() override;

    // A PREFIX or SUFFIX with a mode that journals nothing is a mistake of the file.
    int isComplete() override;

    // Appends the journal line of a text to out (alarm: the text is an alarm); nothing when
    // the mode does not journal it. Not for two threads at once (the match keeps its buffers).
    void composeLine(gregister& reg, const gstr& text, bool alarm, gstr& out);

private:
    // One pattern item.
    bool readSelectionList(const char* list) override;

    std::unique_ptr<gpatternMatch> match;
};
