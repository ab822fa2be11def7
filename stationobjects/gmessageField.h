#pragma once
// What a driver response delivers to: a field of the station registered with the response
// (through its RESPONSE keyword). Fields of one response are chained newest first.
#include <cstdint>

#include "base/gstr.h"

class gmessageField {
public:
    virtual ~gmessageField() = default;

    // A text for the response arrived.
    virtual void process(const gstr& text) = 0;
    // 1 when the response stopped being live (its values go stale), 0 when it became live.
    virtual void setResponseActivity(int32_t flag) = 0;
    // The exchange failed: no value came.
    virtual void valueFailure() = 0;

    gmessageField* nextField = nullptr;  // not owned
};
