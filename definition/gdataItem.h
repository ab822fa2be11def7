#pragma once
// One typed item of a QUERY's DATA list (a REQUEST block that the console answers as a device on
// the serial bus): when the query is answered, each item in turn appends its piece of the
// answer text.
#include "base/gstr.h"
#include "definition/gparseObject.h"

class gqlbusRequest;

class gdataItem : public gparseObject {
public:
    // Appends this item's piece to the answer; the request is the one being answered.
    virtual void appendTo(gqlbusRequest& request, gstr& answer) = 0;
};
