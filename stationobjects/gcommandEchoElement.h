#pragma once
// COMMAND ELEMENT message element: the reply repeats the bytes that one command element of the
// command sent.
#include <cstdint>

#include "stationobjects/gmessageElement.h"

class gcommandEchoElement : public gmessageElement {
public:
    int32_t element = -1; // the command element's index (COMMAND_ELEMENT n gives n - 1)

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override { return element >= 0 ? 1 : 0; }
    int match(g2replyRun& run, const char*& cursor, int64_t available) override;
};
