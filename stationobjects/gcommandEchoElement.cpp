/*
 * Matches the part of a reply that repeats one element of the command sent. The bytes are fetched
 * from the run for each match, so they are those really sent, and the cursor moves past them just
 * when they all agree.
 */
#include "stationobjects/gcommandEchoElement.h"

#include <cstring>

#include "definition/gkeywordTokens.h"
#include "stationobjects/g2replyRun.h"

int gcommandEchoElement::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwCOMMAND_ELEMENT)
        return gmessageElement::setAttribute(token, value);
    if (element != -1)
        return setter::givenTwice;
    int32_t n = 0;
    if (parseInteger(value.c_str(), n) != 1 || n < 1)
        return setter::badValue;
    // The station file counts from 1 and the run from 0: COMMAND_ELEMENT 3 stores 2.
    element = n - 1;
    return setter::accepted;
}

int gcommandEchoElement::match(g2replyRun& run, const char*& cursor, int64_t available)
{
    if (element < 0 || element >= run.sentElementCount())
        return elementMatch::cannotEvaluate;
    gstr sent = run.sentElementBytes(element);
    if (available < sent.length)
        return elementMatch::noMatch;
    // An element that sent no bytes matches without moving the cursor. The length test also keeps
    // a possibly null pointer away from memcmp.
    if (sent.length > 0 && std::memcmp(cursor, sent.data, static_cast<size_t>(sent.length)) != 0)
        return elementMatch::noMatch;
    cursor += sent.length;
    return elementMatch::matched;
}
