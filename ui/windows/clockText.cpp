/*
 * Builds the status bar texts from a gdateTime and the conventions that userLocale gives, asked
 * for again on each call.
 */
#include "ui/windows/clockText.h"

#include "platform/locale.h"

namespace {
gstr twoDigits(int32_t n, bool leadingZero)
{
    gstr s;
    // With leadingZero 5 gives "05", without it "5"; 12 is the same either way.
    if (leadingZero && n < 10)
        s.appendCharacter('0');
    s.appendInteger(n);
    return s;
}
}

gdateTime shownNow()
{
    gdateTime now;
    now.setToSystemTime();
    if (!useGMT)
        now.toLocalTime();
    return now;
}

gstr shortDate(const gdateTime& t)
{
    localeConventions c = userLocale();
    gstr day = twoDigits(t.day, c.dayLeadingZero);
    gstr month = twoDigits(t.month, c.monthLeadingZero);
    gstr year;
    year.appendInteger(t.year);
    const gstr* parts[3];
    switch (c.dateOrder) {
    case 1: parts[0] = &day, parts[1] = &month, parts[2] = &year; break;
    case 2: parts[0] = &year, parts[1] = &month, parts[2] = &day; break;
    // Month first also serves any dateOrder other than 1 and 2, so parts is always filled.
    default: parts[0] = &month, parts[1] = &day, parts[2] = &year; break;
    }
    gstr text;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            text.append(c.dateSeparator.c_str());
        text.append(*parts[i]);
    }
    return text;
}

gstr clockTime(const gdateTime& t)
{
    localeConventions c = userLocale();
    gstr text = twoDigits(t.hour, c.hourLeadingZero);
    text.append(c.timeSeparator.c_str());
    // Minutes and seconds are padded whatever the locale says; only the hour follows it, as in
    // "8:05:06".
    text.append(twoDigits(t.minute, true));
    text.append(c.timeSeparator.c_str());
    text.append(twoDigits(t.second, true));
    return text;
}
