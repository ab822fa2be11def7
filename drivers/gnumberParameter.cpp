#include "drivers/gnumberParameter.h"

#include <string>
#include <utility>

#include "base/gnumFormat.h"
#include "definition/gkeywordTokens.h"
#include "script/gargument.h"
#include "script/sclTask.h"
#include "definition/sclValue.h"

namespace {
// Only a blank may follow a number inside its field.
const char blankOnly[] = " ";
// Without a decimal point the separator is a byte no message holds (the bus carries printable
// bytes only), so a '.' ends the number like any other byte.
constexpr char noSeparator = '\x01';

bool refusedStatus(int status)
{
    return status == gnumFormat::noDigit || status == gnumFormat::separatorWithoutDigit ||
           status == gnumFormat::exponentWithoutDigit || status == gnumFormat::overflow;
}
}

int gnumberParameter::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwVARIABLE: return parseVariableOnce(value, variable, sclValue::numberKind);
    case kwFORMAT: return setFormat(value);
    case kwFACTOR: return parseNumberOnce(value, factor, HUGE_VAL);
    case kwOFFSET: return parseNumberOnce(value, offset, HUGE_VAL);
    default: return grequestParameter::setAttribute(token, value);
    }
}

int gnumberParameter::setFormat(const gstr& value)
{
    if (base != 0)
        return setter::givenTwice;
    const char* next = nullptr;
    int32_t chosenBase = 0;
    int read = parseIntegerItem(value.c_str(), next, chosenBase);
    if (read == 0 || (chosenBase != 2 && chosenBase != 8 && chosenBase != 10 && chosenBase != 16))
        return setter::badValue;
    int32_t signWord = -1;
    int32_t pointWord = -1;
    if (chosenBase == 10) {
        if (read != 2 || parseKeywordItem(next, next, signWord) != 2 || (signWord != kwSIGNED && signWord != kwUNSIGNED))
            return setter::badValue;
        read = parseKeywordItem(next, next, pointWord);
        if (read == 0 || (pointWord != kwYES && pointWord != kwNO))
            return setter::badValue;
    }
    int32_t fieldWidth = 0;
    if (read == 2 && (parseInteger(next, fieldWidth) != 1 || fieldWidth <= 0))
        return setter::badValue;
    base = chosenBase;
    isSigned = signWord == kwSIGNED ? 1 : 0;
    decimalPoint = pointWord == kwYES ? 1 : 0;
    width = fieldWidth;
    return setter::accepted;
}

void gnumberParameter::setDefaults()
{
    grequestParameter::setDefaults();
    if (factor == HUGE_VAL)
        factor = 1.0;
    if (offset == HUGE_VAL)
        offset = 0.0;
}

int gnumberParameter::isComplete() { return !variable.isNull() && base != 0 && grequestParameter::isComplete() ? 1 : 0; }

int gnumberParameter::read(sclTask& task, const char* bytes, uint32_t length, uint32_t& position, int32_t& number)
{
    if (position >= length || base == 0)
        return 0;
    const uint32_t left = length - position;
    const auto fieldWidth = static_cast<uint32_t>(width);
    if (fieldWidth > left)
        return 0;
    // A copy ends the text where the field ends, which the reader of numbers needs.
    std::string field(bytes + position, width > 0 ? fieldWidth : left);
    size_t start = 0;
    if (width > 0) {
        while (start < field.size() && field[start] == ' ')
            ++start;
        if (start == field.size())
            return 0;
    }
    const gnumFormat format(base, decimalPoint ? '.' : noSeparator, blankOnly);
    const char* text = field.c_str() + start;
    const char* end = text;
    double value = 0;
    int status = format.parse(text, end, value, isSigned != 0);
    if (refusedStatus(status))
        return 0;
    if (status != gnumFormat::valid) {
        // Stopped at a byte that cannot continue the number: a field must hold nothing else,
        // while a number without a width leaves that byte to the next parameter.
        if (width > 0)
            return 0;
        const std::string digits(text, static_cast<size_t>(end - text));
        const char* digitsEnd = nullptr;
        if (format.parse(digits.c_str(), digitsEnd, value, isSigned != 0) != gnumFormat::valid)
            return 0;
    } else if (width > 0) {
        for (const char* c = end; *c; ++c)
            if (*c != ' ')
                return 0;
    }
    const auto consumed = width > 0 ? fieldWidth : static_cast<uint32_t>(start + static_cast<size_t>(end - text));
    task.setNumericalVariable(variable, factor * value + offset);
    position += consumed;
    ++number;
    return 1;
}
