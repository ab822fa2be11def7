#include "stationobjects/gdelayCommandElement.h"

#include "definition/gkeywordTokens.h"

int gdelayCommandElement::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwDELAY)
        return gcommandElement::setAttribute(token, value);
    if (!delay.isForever())
        return setter::givenTwice;
    gtimeout read;
    // A pause of no time would be a line that does nothing: more likely a mistake. A pause as
    // long as the frame list's marker can carry is the most a field may ask for.
    if (read.parse(value.c_str()) != 1 || read.milliseconds == 0 || read.milliseconds > INT32_MAX)
        return setter::badValue;
    delay = read;
    return setter::accepted;
}

int gdelayCommandElement::isComplete() { return !delay.isForever() && gcommandElement::isComplete() ? 1 : 0; }

bool gdelayCommandElement::encode(const gcommandEncodeContext&, int32_t mode, gframeList& parts)
{
    if (mode == valuePass)
        parts.add(gstr(""), static_cast<int32_t>(delay.milliseconds));
    return true;
}
