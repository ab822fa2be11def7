#pragma once
// The date and the time of day that the status bars of the console's frames show.
#include "base/gdateTime.h"
#include "base/gstr.h"

// Now, in UTC when the "UseGMT" setting is on, else in local time.
gdateTime shownNow();
// The user's short date: day, month and year in the order and with the separator of the
// regional conventions.
gstr shortDate(const gdateTime& t);
// The time of day on 24 hours with the regional separator.
gstr clockTime(const gdateTime& t);
