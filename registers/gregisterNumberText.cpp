/*
 * Parses and writes a digital register's value as text. While the definition is read, setAttribute
 * fills in the register, base and digit count, and isComplete accepts the item once the first two
 * are set; appendTo then writes the current value through appendText.
 */
#include "registers/gregisterNumberText.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterTable.h"

int setDigitalRegisterOnce(const gstr& value, gregisterDigitalSupplement*& supplement)
{
    // A non-null pointer is the only mark that REGISTER was given, so the caller's pointer must
    // start as null.
    if (supplement)
        return setter::givenTwice;
    gstr name;
    if (!parseOneItem(value, name) || name.length == 0)
        return setter::badValue;
    gregister* reg = gregisterTable.crossReferenceElement(name, undefinedReferenceCount);
    gregisterDigitalSupplement* digital = reg ? reg->getDigitalSupplement() : nullptr;
    if (!digital)
        return setter::badValue;
    supplement = digital;
    return setter::accepted;
}

int gregisterNumberText::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwREGISTER: return setDigitalRegisterOnce(value, registerSupplement);
    case kwFORMAT: return setFormat(value);
    default: return gregisterTextFormat::setAttribute(token, value);
    }
}

int gregisterNumberText::setFormat(const gstr& value)
{
    if (base != 0)
        return setter::givenTwice;
    const char* next = nullptr;
    int32_t chosen = 0;
    const int read = parseIntegerItem(value.c_str(), next, chosen);
    if (read == 0 || (chosen != 2 && chosen != 8 && chosen != 10 && chosen != 16))
        return setter::badValue;
    int32_t count = 0;
    // A read of 2 means a digit count follows the base: "2, 4" gives base 2 and count 4, so a
    // value of 5 is written as 0101.
    if (read == 2 && (parseInteger(next, count) != 1 || count < 1 || count > gregisterDigitalSupplement::maxDigits))
        return setter::badValue;
    // Stored only after both numbers pass, so a refused FORMAT leaves base at 0, still not given.
    base = chosen;
    digits = count;
    return setter::accepted;
}

int gregisterNumberText::isComplete() { return registerSupplement && base != 0 && gregisterTextFormat::isComplete() ? 1 : 0; }

void gregisterNumberText::appendTo(gqlbusRequest&, gstr& answer) { appendText(answer); }

void gregisterNumberText::appendText(gstr& answer) const
{
    // A true result means the state text was already written, so no digits may follow it.
    if (!registerSupplement || appendRegisterState(registerSupplement->owner, answer))
        return;
    gregisterDigitalSupplement::appendDigits(answer, registerSupplement->value, base, digits);
}
