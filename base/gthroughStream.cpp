/*
 * Lends its reader the source's own window and reports what was consumed. From lentStart to
 * windowNext lies what was read, from there to windowEnd what goes back; fillWindow borrows,
 * settle ends the loan and reports, and readRaw settles before it reads directly.
 */
#include "base/gthroughStream.h"

gthroughStream::gthroughStream(gbyteStream* source) : source(source)
{
    if (source)
        version = source->version;
}

gthroughStream::~gthroughStream() { giveBack(); }

void gthroughStream::giveBack()
{
    if (!lentStart)
        return;
    lentStart = nullptr;
    source->giveBackWindow({windowNext, windowEnd});
    windowNext = windowEnd = nullptr;
}

void gthroughStream::settle()
{
    // Copied first because giveBack clears them; passed comes last, so if it throws nothing is
    // still borrowed.
    const unsigned char* start = lentStart;
    const unsigned char* stop = windowNext;
    giveBack();
    // The bytes stay where they are until the source reads again.
    if (start && stop > start)
        passed(start, static_cast<int32_t>(stop - start));
}

bool gthroughStream::fillWindow()
{
    if (windowNext != windowEnd)
        return true;
    settle();
    if (!source || !source->fillWindow())
        return false;
    const window lent = source->lendWindow();
    lentStart = windowNext = lent.next;
    windowEnd = lent.end;
    return windowNext != windowEnd;
}

void gthroughStream::readRaw(void* buffer, int32_t count)
{
    auto* to = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        const int32_t k = takeFromWindow(to, count);
        to += k;
        count -= k;
        if (count == 0)
            return;
        if (count < directBytes && fillWindow())
            continue;
        // The source must have its window back before it is read directly, and the earlier bytes
        // must reach passed first.
        settle();
        if (!source)
            throw fsocketError::endOfFile;
        ahead(count);
        source->readRaw(to, count);
        passed(to, count);
        return;
    }
}

bool gthroughStream::inputWaiting() { return windowNext != windowEnd || (source && source->inputWaiting()); }
