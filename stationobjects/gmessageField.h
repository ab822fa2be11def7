#pragma once
// A field of a device's reply: the part of a station object (a register's source, a numeric
// field) that listens to one response of a text device (RESPONSE port, device, response) and
// finds its own bytes in each reply by an optional KEY pattern, an OFFSET from the key's end
// (or the reply's start) and a LENGTH (0: to the reply's end).
//
// The response calls locate for every reply, first field of its chain first; fields of one
// response are chained newest first. The embedding class supplies what happens to the bytes
// found, to a reply that lacks them, and to the response's liveness; it decides the defaults
// (an unset OFFSET counts as 0 here) and the completeness.
#include <climits>
#include <cstdint>

#include "base/gbytePattern.h"
#include "base/gstr.h"

class gdriverResponse;

class gmessageField {
public:
    static constexpr int32_t offsetNotGiven = INT_MAX;

    gmessageField() = default;
    gmessageField(const gmessageField&) = delete;
    gmessageField& operator=(const gmessageField&) = delete;
    virtual ~gmessageField() = default;

    // KEY, LENGTH, OFFSET and RESPONSE, each once (4 when repeated, 3 for a bad value); 2 for
    // any other keyword.
    int setAttribute(int32_t token, const gstr& value);

    // Cuts the field out of a reply of length bytes: fieldFound with the field's bytes, or
    // fieldMissing when the reply does not hold it.
    void locate(const char* reply, int32_t length);

    // The field's bytes, at least one, all inside the reply.
    virtual void fieldFound(const char* bytes, int32_t length) = 0;
    // 1 when the response stopped being live (its values go stale), 0 when it became live.
    virtual void setResponseActivity(int32_t flag) = 0;
    // The reply did not hold the field.
    virtual void fieldMissing() = 0;
    // No reply came: the same as a reply without the field, unless the field's reader tells
    // the two apart.
    virtual void replyMissing() { fieldMissing(); }

    bool hasResponse() const { return response != nullptr; }

    gdriverResponse* response = nullptr; // not owned
    gmessageField* nextField = nullptr;  // not owned
    gbytePatternList key;
    int32_t offset = offsetNotGiven;
    int32_t length = 0; // 0: to the end of the reply

private:
    int setResponse(const gstr& value);
    gpatternMatch keyMatch;
};
