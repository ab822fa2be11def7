#pragma once
// The date and the time of day that the status bars of the console's frames show.
#include "base/gdateTime.h"
#include "base/gstr.h"

// Now, in UTC when the "UseGMT" setting is on, else in local time.
gdateTime shownNow();
// The short date as the operator reads it (platform/locale.h): "14/12/2026".
gstr shortDate(const gdateTime& t);
// The time of day on 24 hours: "08:05:06".
gstr clockTime(const gdateTime& t);
