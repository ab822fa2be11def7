/*
 * Turns a digital register's current value into its configured text for an answer. A configuration
 * line goes to the register reference if it names one, otherwise to the value texts and, if they
 * don't know the keyword, to the base text format. On output the register's state is settled
 * before any value is looked up.
 */
#include "registers/gregisterStringsText.h"

#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterNumberText.h"

namespace {
// The text of a VALUE_STRING or DEFAULT_STRING line, which an answer on the bus must be able to
// carry: not empty and printable.
bool isWritableText(int32_t token, const gstr& value)
{
    const char* text = value.c_str();
    if (token == kwVALUE_STRING) {
        uint32_t number = 0;
        if (parseUnsignedItem(text, text, number) != 2)
            return true; // the strings say what is wrong with it
    }
    gstr item;
    const char* next = nullptr;
    // An item that cannot be interpreted passes too, leaving the verdict to texts; only a readable
    // item that is empty or unprintable is refused here.
    return item.interpretItem(text, next) != 1 || (item.length > 0 && item.isPrintable());
}
} // namespace

int gregisterStringsText::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwREGISTER)
        return setDigitalRegisterOnce(value, registerSupplement);
    if ((token == kwVALUE_STRING || token == kwDEFAULT_STRING) && !isWritableText(token, value))
        return setter::badValue;
    const int result = texts.setAttribute(token, value);
    // Unknown means only that the keyword is not one of theirs; any other result, a refusal
    // included, is final.
    return result == setter::unknown ? gregisterTextFormat::setAttribute(token, value) : result;
}

void gregisterStringsText::setDefaults()
{
    gregisterTextFormat::setDefaults();
    texts.setDefaults();
}

int gregisterStringsText::isComplete()
{
    return registerSupplement && texts.isComplete() && gregisterTextFormat::isComplete() ? 1 : 0;
}

void gregisterStringsText::appendTo(gqlbusRequest&, gstr& answer) { appendText(answer); }

void gregisterStringsText::appendText(gstr& answer) const
{
    // True means the state has already put its own text in the answer, so no value text may
    // follow.
    if (!registerSupplement || appendRegisterState(registerSupplement->owner, answer))
        return;
    gstr text;
    texts.getString(text, registerSupplement->value);
    answer.append(text);
}
