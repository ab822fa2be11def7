/*
 * Formats the refusal text for an unreadable part: 7 gives "PRM07", 120 gives "PRM99".
 */
#include "definition/gqlbusAnswerPort.h"

#include <algorithm>
#include <cstdio>

gstr parameterRefusal(int32_t number)
{
    char text[8];
    std::snprintf(text, sizeof text, "PRM%02d", static_cast<int>(std::clamp<int32_t>(number, 0, 99)));
    return gstr(text);
}
