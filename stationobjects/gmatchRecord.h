#pragma once
// Where a reply matched the elements of one message element list: the position where the match
// began and where each element ended, in the reply buffer, and the named values that the
// elements read. One per element list of a running transaction; the reply buffer drops its
// oldest byte when it is full, and the record slides with it.
#include <cstdint>
#include <vector>

#include "definition/gtypedValue.h"

class gmessageElementList;

class gmatchRecord {
public:
    const gmessageElementList* elements; // not owned
    int32_t elementCount;
    int32_t counter = 0;
    const char* replyStart;
    // Entry 0: where the match began; entry i + 1: where element i ended; null: not matched.
    std::vector<const char*> positions;
    gtypedValueTable namedValues{5};

    gmatchRecord(const char* replyStart, const gmessageElementList& elements);
    gmatchRecord(const gmatchRecord&) = delete;
    gmatchRecord& operator=(const gmatchRecord&) = delete;

    // A new reply: no position, no value, counter 0.
    void reset(const char* newReplyStart);
    // The buffer dropped its oldest byte and now starts at newReplyStart. When every position
    // lies after that start, each moves down one byte with the buffer; otherwise the match has
    // lost its first byte and the record starts again (reset).
    void slide(const char* newReplyStart);
    // Where element i - 1 ended, or, when it has not matched, the nearest earlier element that
    // has; entry 0 (the match start) when none has.
    const char* positionBefore(int32_t i) const;
};
