/*
 * Turns a field's text into an on/off state: it decodes a number, sums the rotation parameters,
 * applies the mask and reports to the owner. Keywords it does not handle itself go to the number
 * encoding.
 */
#include "drivers/gbitMaskProcessor.h"

#include "stationobjects/g2serialObject.h"
#include "definition/gkeywordTokens.h"

int gbitMaskProcessor::setOwnAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwMASK: return mask.setAttribute(token, value);
    case kwINVERT: return parseYesNo(value, invert);
    case kwROTATE_PARAM: return appendRotateParamLine(ownerContext(), value, rotateParameters);
    case kwROTATE_LEFT: return setter::unknown;
    default: return encoding.setAttribute(token, value, false);
    }
}

void gbitMaskProcessor::setOwnDefaults()
{
    if (encoding.width < 0)
        encoding.width = 0;
    settleYesNo(invert, gyesNo::no);
    mask.setDefaults();
}

void gbitMaskProcessor::onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                               const char* bytes, int32_t length)
{
    uint32_t number = 0;
    if (!encoding.decode(bytes, length, number)) {
        lose(holder, parameters);
        return;
    }
    uint32_t rotation = 0;
    for (const grotateParam* p : rotateParameters)
        rotation += static_cast<uint32_t>(p->value(parameters));
    // Keeping five bits is the sum modulo 32: parameters 30 and 5 give 35, so a rotation of 3. A
    // negative parameter works too, because unsigned wrap-around keeps the remainder: -1 rotates
    // by 31.
    int32_t on = mask.apply(number, rotation & 31) != 0 ? 1 : 0;
    owner->setBistate(holder, parameters, isYes(invert) ? !on : on);
}
