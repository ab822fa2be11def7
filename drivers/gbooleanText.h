#pragma once
// The BOOLEAN value format: a reply that begins with its TRUE or its FALSE text sets a script
// truth variable to 1 or 0. As a serial-bus COMMAND parameter it reads the master's message.
#include <cstdint>

#include "base/gstr.h"
#include "drivers/grequestParameter.h"

class sclTask;

class gbooleanText : public grequestParameter {
public:
    gstr variable;  // a truth variable's name (FLAG%); null until VARIABLE
    gstr trueText;  // null until TRUE
    gstr falseText; // null until FALSE

    // TRUE and FALSE (one printable text, not empty) and VARIABLE, each once; then END.
    int setAttribute(int32_t token, const gstr& value) override;
    // TRUE, FALSE and VARIABLE were all given.
    int isComplete() override;

    // At position in the `length` bytes of text: the TRUE text is tried first, then the FALSE
    // text. On a match (1) the task's variable takes 1 or 0, the position moves past the text
    // and count grows by one; otherwise 0 and nothing changes. A text longer than the bytes left
    // does not match.
    int match(sclTask& task, const char* text, uint32_t length, uint32_t& position, int32_t& count) const;
    int read(sclTask& task, const char* bytes, uint32_t length, uint32_t& position, int32_t& number) override
    {
        return match(task, bytes, length, position, number);
    }
};
