#include "app/gshellRefusals.h"

#include "base/plog.h"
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

void gshellRefusals::journal(const gstr& text)
{
    const uint32_t now = getTickCount();
    if (journaledOnce && now - lastLine < paceMs) {
        ++leftOut;
        return;
    }
    flush();
    plog::write(text, plogKind::fault, plogWindow::shown, plogReach::local);
    journaledOnce = true;
    lastLine = now;
}

void gshellRefusals::flush()
{
    if (leftOut == 0)
        return;
    gstr line("");
    line.appendFormat(gstr::loaded(textLeftOut), number(leftOut));
    plog::write(line, plogKind::fault, plogWindow::shown, plogReach::local);
    leftOut = 0;
}
