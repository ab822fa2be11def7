#pragma once
// FIXED STRING item of a DATA list: the same text in every answer.
#include "definition/gdataItem.h"

class gfixedStringDataItem : public gdataItem {
public:
    // STRING, once: one printable text, not empty.
    int setAttribute(int32_t token, const gstr& value) override;
    // The text was given.
    int isComplete() override;
    void appendTo(gqlbusRequest& request, gstr& answer) override;

    gstr text; // null until STRING
};
