/*
 * Writes one or more values of an analog register into an answer as decimal text. The setters
 * parse REGISTER and FORMAT completely before storing anything, so a refused value leaves the item
 * as it was. When the answer is built, the register's state is looked at first, then a copy of its
 * values is taken, the wanted element is chosen, and factor and offset are applied last.
 */
#include "registers/ganalogNumberText.h"

#include <cmath>
#include <vector>

#include "base/gnumFormat.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterTable.h"

int ganalogNumberText::setAttribute(int32_t token, const gstr& text)
{
    switch (token) {
    case kwREGISTER: return setRegister(text);
    case kwFORMAT: return setFormat(text);
    case kwFACTOR: return parseNumberOnce(text, factor, HUGE_VAL);
    case kwOFFSET: return parseNumberOnce(text, offset, HUGE_VAL);
    default: return gregisterTextFormat::setAttribute(token, text);
    }
}

int ganalogNumberText::setRegister(const gstr& text)
{
    if (registerSupplement)
        return setter::givenTwice;
    gstr name;
    const char* next = nullptr;
    const int read = name.interpretItem(text.c_str(), next);
    if (read == 0 || name.length == 0)
        return setter::badValue;
    // Without a second word the choice stays at the last element.
    int32_t chosen = value;
    if (read == 2) {
        int32_t word = -1;
        if (parseKeyword(next, word) != 1)
            return setter::badValue;
        switch (word) {
        case kwVALUE: chosen = value; break;
        case kwMINIMUM: chosen = minimum; break;
        case kwMAXIMUM: chosen = maximum; break;
        case kwALL: chosen = all; break;
        default: return setter::badValue;
        }
    }
    // A register named before its block is entered now and takes the analog kind.
    gregister* reg = gregisterTable.crossReferenceElement(name, undefinedReferenceCount);
    gregisterAnalogSupplement* supplement = reg ? reg->getAnalogSupplement() : nullptr;
    if (!supplement)
        return setter::badValue;
    // Both fields are set together, and a non-null supplement is what marks REGISTER as given.
    registerSupplement = supplement;
    valueChoice = chosen;
    return setter::accepted;
}

int ganalogNumberText::setFormat(const gstr& text)
{
    // isSigned doubles as the mark that FORMAT was given, so it is stored only once everything has
    // been checked.
    if (isSigned != -1)
        return setter::givenTwice;
    const char* next = nullptr;
    int32_t word = -1;
    if (parseKeywordItem(text.c_str(), next, word) != 2 || (word != kwSIGNED && word != kwUNSIGNED))
        return setter::badValue;
    int32_t places = 0;
    const int read = parseIntegerItem(next, next, places);
    if (read == 0 || places < 0)
        return setter::badValue;
    // Width stays 0 when FORMAT ends after the decimals. With 2 decimals the smallest width taken
    // is 4, with none it is 1.
    int32_t fieldWidth = 0;
    if (read == 2) {
        if (parseInteger(next, fieldWidth) != 1)
            return setter::badValue;
        // Room for the integer digit, the separator and the decimals.
        if (places > 0 ? fieldWidth < places + 2 : fieldWidth < 1)
            return setter::badValue;
    }
    isSigned = word == kwSIGNED ? 1 : 0;
    decimals = places;
    width = fieldWidth;
    return setter::accepted;
}

void ganalogNumberText::setDefaults()
{
    gregisterTextFormat::setDefaults();
    if (offset == HUGE_VAL)
        offset = 0.0;
    if (factor == HUGE_VAL)
        factor = 1.0;
}

int ganalogNumberText::isComplete() { return registerSupplement && isSigned != -1 && gregisterTextFormat::isComplete() ? 1 : 0; }

void ganalogNumberText::appendTo(gqlbusRequest&, gstr& answer) { appendText(answer); }

void ganalogNumberText::appendNumber(gstr& answer, double v) const
{
    static const gnumFormat format(10, '.', nullptr);
    format.appendToString(answer, factor * v + offset, decimals, width, isSigned == 1);
}

void ganalogNumberText::appendText(gstr& answer) const
{
    if (!registerSupplement)
        return;
    // A true result means the state's own text is already in the answer, so no number may follow.
    if (appendRegisterState(registerSupplement->owner, answer))
        return;
    std::vector<double> values;
    std::vector<int8_t> statuses;
    registerSupplement->copyValues(values, statuses);
    // No element to choose from is an error of the register's own.
    if (values.empty()) {
        answer.append(errorText);
        return;
    }
    // VALUE keeps this index; it is valid because an empty list has returned above.
    size_t chosen = values.size() - 1;
    switch (valueChoice) {
    case all:
        for (double v : values)
            appendNumber(answer, v);
        return;
    case minimum:
    case maximum:
        chosen = 0;
        // The strict comparisons keep the first of equal elements: for 3, 1, 1 the minimum is
        // index 1.
        for (size_t i = 1; i < values.size(); ++i)
            if (valueChoice == minimum ? values[i] < values[chosen] : values[i] > values[chosen])
                chosen = i;
        break;
    default: break;
    }
    // The choice was made before scaling: with factor -1, MINIMUM of 2 and 5 picks 2 and writes
    // -2.
    appendNumber(answer, values[chosen]);
}
