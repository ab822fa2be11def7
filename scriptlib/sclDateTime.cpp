// Date and time functions. A point in time is a number: seconds since 1 January 1601, read as
// universal time with the setting "UseGMT", else as local time.
#include "scriptlib/sclDateTime.h"

#include <cmath>

#include "base/gdateTime.h"
#include "platform/locale.h"
#include "script/sclArgumentList.h"
#include "script/sclTask.h"

namespace {

// The calendar fields of the point in time argument; script error 29 at it unless they make a
// valid date of the years 1901 to 9999 (a negative time makes none).
gdateTime calendarFields(const sclArgumentList& arguments)
{
    gdateTime d;
    d.setFromSeconds(arguments.values[0].number);
    // A valid date gives a negative answer and a faulty one the index of a field. The index is not
    // needed here, because all fields come from the one argument.
    if (d.validate() >= 0)
        sclTask::raiseAt(arguments.starts[0], sclError::illegalValue);
    return d;
}

void setText(sclValue& result, const std::string& text) { result.setString(text.data(), static_cast<int32_t>(text.size())); }

// Shared by the two interval functions. The number is a length of time and not a point in time, so
// the calendar limits of calendarFields do not apply to it.
void duration(sclValue& result, const sclArgumentList& arguments, bool withHours)
{
    double x = arguments.values[0].number;
    // The finite test is needed on its own, since a comparison with an undefined number is false
    // and would let it pass. The sign is tested after rounding, so that a tiny negative remainder
    // which rounds to zero is accepted.
    if (!std::isfinite(x) || roundToValuePrecision(x) < 0)
        sclTask::raiseAt(arguments.starts[0], sclError::illegalValue);
    gstr text;
    formatDuration(text, x, withHours);
    result.adoptString(text);
}

}

void functionTime(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)arguments;
    (void)position;
    // The setting is read at each call. Numbers that a program has already stored are not
    // converted when it changes.
    result.setNumber(currentTimeSeconds(useGMT.load()));
}

void functionGmt(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    double t = arguments.values[0].number;
    // With the setting on, the program's times are universal already and t is returned as it is.
    result.setNumber(useGMT.load() ? t : localSecondsToUniversal(t));
}

void functionLocalTime(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    double t = arguments.values[0].number;
    // The opposite direction to functionGmt: t is taken as universal time and brought to the
    // program's own time, which is the same when the setting is on.
    result.setNumber(useGMT.load() ? t : universalSecondsToLocal(t));
}

void functionMakeTime(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    int32_t fields[6] = {};
    for (int i = 0; i < 6; ++i)
        arguments.values[static_cast<size_t>(i)].getInteger(fields[i]);
    // The last field is fixed at 0, so the time made here falls on a whole second.
    gdateTime d(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], 0);
    // The arguments stand in the order of the fields that validate names.
    int bad = d.validate();
    // An answer of 2, for example, puts the error at the third argument.
    if (bad >= 0)
        sclTask::raiseAt(arguments.starts[static_cast<size_t>(bad)], sclError::illegalValue);
    result.setNumber(d.toSeconds());
}

void functionYear(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(calendarFields(arguments).year);
}

void functionMonth(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(calendarFields(arguments).month);
}

void functionDay(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(calendarFields(arguments).day);
}

void functionHours(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(calendarFields(arguments).hour);
}

void functionMinutes(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(calendarFields(arguments).minute);
}

void functionSeconds(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    // Called only for its check, which raises the error for an invalid time; the fields are
    // dropped. The check sees the time as given, before the shift below.
    calendarFields(arguments);
    // A time holds its fraction only to about a microsecond: to the nearest millisecond, a time
    // taken at 12.345 seconds past a minute shows 12.345, not 12.344.
    gdateTime d;
    // The half millisecond turns cutting into rounding: 12.3449999 becomes 12.3454999 and is cut
    // to 12.345. A time at 59.9996 seconds moves into the next minute and shows 0, not 60.
    d.setFromSeconds(arguments.values[0].number + 0.0005);
    result.setNumber(d.second + d.millisecond / 1000.0);
}

void functionWeekday(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    // The days count from 1, which is why the name functions below subtract 1.
    result.setNumber(calendarFields(arguments).dayOfWeek());
}

void functionMonthName(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    // Months count from 1 and the table from 0, so January is entry 0. The index is formed only
    // after calendarFields has accepted the date.
    setText(result, userLocale().monthNames[static_cast<size_t>(calendarFields(arguments).month - 1)]);
}

void functionMonthAbbreviation(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    setText(result, userLocale().monthAbbreviations[static_cast<size_t>(calendarFields(arguments).month - 1)]);
}

void functionWeekdayName(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    // The first day of the week, number 1, is entry 0 of the table.
    setText(result, userLocale().dayNames[static_cast<size_t>(calendarFields(arguments).dayOfWeek() - 1)]);
}

void functionWeekdayAbbreviation(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    setText(result, userLocale().dayAbbreviations[static_cast<size_t>(calendarFields(arguments).dayOfWeek() - 1)]);
}

void functionTimeText(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    gstr text;
    // An invalid time raises its error in calendarFields, before anything is formatted.
    calendarFields(arguments).format(text, 0);
    result.adoptString(text);
}

void functionIntervalHours(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    duration(result, arguments, true);
}

void functionIntervalMinutes(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    duration(result, arguments, false);
}
