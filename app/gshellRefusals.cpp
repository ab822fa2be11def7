/*
 * Words a refused connection and thins out the journal lines about it. The wording keeps no state;
 * linesFor and rest share, under the lock, the count left out, and whichever reports it sets it
 * back to zero.
 */
#include "app/gshellRefusals.h"

#include "platform/clock.h"

namespace {
enum : int {
    textTooManyConnections = 60560,
    textLineTooLong = 60561,
    textLineTooSlow = 60562,
    textLeftOut = 60563,
};

gstr number(int64_t n)
{
    gstr text("");
    text.appendInteger(static_cast<int32_t>(n));
    return text;
}
}

gstr gshellRefusals::text(ginstance::refusal why)
{
    gstr text("");
    switch (why) {
    case ginstance::refusal::tooManyConnections:
        text.appendFormat(gstr::loaded(textTooManyConnections), number(ginstance::connectionLimit));
        break;
    case ginstance::refusal::lineTooLong:
        text.appendFormat(gstr::loaded(textLineTooLong), number(static_cast<int64_t>(ginstance::lineLimit)));
        break;
    case ginstance::refusal::lineTooSlow:
        text.appendFormat(gstr::loaded(textLineTooSlow), number(ginstance::lineDeadlineMs / 1000));
        break;
    }
    return text;
}

std::vector<gstr> gshellRefusals::linesFor(const gstr& text)
{
    std::lock_guard<std::mutex> hold(lock);
    const uint32_t now = getTickCount();
    // The unsigned difference survives the tick's wrap: from 0xFFFFFF9C to 100 is 200 ms.
    // journaledOnce lets the first refusal through even when the tick is still below paceMs. A
    // refusal left out does not move lastLine, so a steady stream still gets its line.
    if (journaledOnce && now - lastLine < paceMs) {
        ++leftOut;
        return {};
    }
    journaledOnce = true;
    lastLine = now;
    std::vector<gstr> lines;
    if (leftOut > 0) {
        gstr count("");
        count.appendFormat(gstr::loaded(textLeftOut), number(leftOut));
        lines.push_back(count);
        leftOut = 0;
    }
    lines.push_back(text);
    return lines;
}

std::vector<gstr> gshellRefusals::rest()
{
    std::lock_guard<std::mutex> hold(lock);
    if (leftOut == 0)
        return {};
    gstr count("");
    count.appendFormat(gstr::loaded(textLeftOut), number(leftOut));
    // lastLine stays as it was, so a refusal after this is still paced.
    leftOut = 0;
    return {count};
}
