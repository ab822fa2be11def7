/*
 * Writes a string register's text into an answer, either at its own length or cut and padded to a
 * fixed width. setAttribute binds the register's supplement and hands FORMAT to setFormat,
 * isComplete demands both, and appendTo passes the supplement's current text through field. A fill
 * of 0 doubles as the mark that no FORMAT was accepted, which holds because setFormat takes only
 * printable characters.
 */
#include "registers/gstringDataItem.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "platform/charclass.h"
#include "registers/gregister.h"
#include "registers/gregisterStringSupplement.h"
#include "registers/gregisterTable.h"

int gstringDataItem::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwREGISTER: {
        if (registerSupplement)
            return setter::givenTwice;
        gstr name;
        if (!parseOneItem(value, name))
            return setter::badValue;
        // A register named before its block takes the string kind; one of another kind has none.
        gregister* reg = gregisterTable.crossReferenceElement(name, undefinedReferenceCount);
        registerSupplement = reg ? reg->getStringSupplement() : nullptr;
        return registerSupplement ? setter::accepted : setter::badValue;
    }
    case kwFORMAT: return setFormat(value);
    default: return gregisterTextFormat::setAttribute(token, value);
    }
}

int gstringDataItem::setFormat(const gstr& value)
{
    if (fill != 0)
        return setter::givenTwice;
    gstr character;
    const char* next = nullptr;
    const int read = character.interpretItem(value.c_str(), next);
    if (read == 0 || character.length != 1 || !asciiIsPrint(static_cast<unsigned char>(character.c_str()[0])))
        return setter::badValue;
    int32_t fieldWidth = 0;
    int32_t right = 0;
    // A lone fill character leaves the width at 0, so a text keeps its own length; a width must be
    // above 0 and comes with LEFT or RIGHT.
    if (read == 2) {
        int32_t word = -1;
        if (parseIntegerItem(next, next, fieldWidth) != 2 || fieldWidth <= 0 || parseKeyword(next, word) != 1 ||
            (word != kwLEFT && word != kwRIGHT))
            return setter::badValue;
        right = word == kwRIGHT ? 1 : 0;
    }
    // Members change only once the whole value has parsed, so a refused FORMAT still leaves fill
    // at 0.
    fill = static_cast<uint8_t>(character.c_str()[0]);
    width = fieldWidth;
    rightAligned = right;
    return setter::accepted;
}

int gstringDataItem::isComplete() { return registerSupplement && fill != 0 && gregisterTextFormat::isComplete() ? 1 : 0; }

gstr gstringDataItem::field(const gstr& text) const
{
    const char* bytes = text.c_str();
    int32_t length = text.length;
    gstr out;
    out.setLength(0);
    // With width 4, "ABCDEF" gives "CDEF" right-aligned and "ABCD" otherwise; with fill '*', "AB"
    // gives "**AB" or "AB**".
    if (width > 0 && length > width) {
        if (rightAligned)
            bytes += length - width;
        length = width;
    }
    const char padding = static_cast<char>(fill);
    const int32_t missing = width > length ? width - length : 0;
    if (rightAligned)
        for (int32_t i = 0; i < missing; ++i)
            out.append(&padding, 1);
    for (int32_t i = 0; i < length; ++i) {
        const char c = asciiIsPrint(static_cast<unsigned char>(bytes[i])) ? bytes[i] : padding;
        out.append(&c, 1);
    }
    if (!rightAligned)
        for (int32_t i = 0; i < missing; ++i)
            out.append(&padding, 1);
    return out;
}

void gstringDataItem::appendTo(gqlbusRequest&, gstr& answer)
{
    // A nonzero answer from appendRegisterState ends the item, so the state text is not followed
    // by a field.
    if (!registerSupplement || appendRegisterState(registerSupplement->owner, answer))
        return;
    answer.append(field(registerSupplement->getText()));
}
