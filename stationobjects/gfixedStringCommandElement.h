#pragma once
// FIXED STRING command element: the same bytes in every command, given by one STRING line
// (a quoted text may carry any byte through its escapes).
#include "stationobjects/gcommandElement.h"

class gfixedStringCommandElement : public gcommandElement {
public:
    gstr text; // null until STRING

    // STRING with one non-empty item, once.
    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;
    bool encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts) override;
};
