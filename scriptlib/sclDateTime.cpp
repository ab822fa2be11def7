// Date and time functions. A point in time is a number: seconds since 1 January 1601, read as
// universal time with the setting "UseGMT", else as local time.
#include "base/gdateTime.h"
#include "script/sclArgumentList.h"
#include "script/sclTask.h"

void sclTask::functionTime(sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)arguments;
    (void)position;
    result.setNumber(currentTimeSeconds(useGMT.load()));
}
