#include "stationobjects/gmatchRecord.h"

#include "stationobjects/gmessageElementList.h"

gmatchRecord::gmatchRecord(const char* replyStart, const gmessageElementList& elements)
    : elements(&elements), elementCount(elements.elements.count), replyStart(replyStart),
      positions(static_cast<size_t>(elementCount) + 1, nullptr)
{}

void gmatchRecord::reset(const char* newReplyStart)
{
    for (const char*& p : positions)
        p = nullptr;
    namedValues.deleteAllEntries();
    counter = 0;
    replyStart = newReplyStart;
}

void gmatchRecord::slide(const char* newReplyStart)
{
    // A position at the new start held the dropped byte or the one before it: the match lost
    // its beginning and starts again. A match not begun slides as one that began later would.
    for (const char* p : positions) {
        if (p && p <= newReplyStart) {
            reset(newReplyStart);
            return;
        }
    }
    for (size_t i = positions.size(); i-- > 0;)
        if (positions[i])
            --positions[i];
    // The record's start stays the buffer's first byte, never one before it.
    replyStart = newReplyStart;
}

const char* gmatchRecord::positionBefore(int32_t i) const
{
    if (i > elementCount)
        i = elementCount;
    for (int32_t j = i; j >= 1; --j)
        if (positions[static_cast<size_t>(j)])
            return positions[static_cast<size_t>(j)];
    return positions[0];
}
