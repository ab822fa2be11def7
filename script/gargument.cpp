/*
 * Reads, writes and parses a script variable's name and value, with sclNameType as the common
 * ground: the name's last character decides how the value's text or bytes are taken. The name
 * therefore has to come first, both in an ARGUMENT line and on the link.
 */
#include "script/gargument.h"

#include "definition/gkeywordTokens.h"
#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "platform/charclass.h"
#include "script/sclKeywordTable.h"

int sclNameType(const gstr& name)
{
    if (name.isNull())
        return sclValue::noKind;
    // The name is a NUL-terminated text: an embedded NUL ends it.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name.data);
    if (!asciiIsAlpha(*p) && *p != '_')
        return sclValue::noKind;
    ++p;
    while (asciiIsAlpha(*p) || asciiIsDigit(*p) || *p == '_')
        ++p;
    if (*p == 0)
        return sclValue::numberKind;
    int kind = *p == '$' ? sclValue::stringKind : *p == '%' ? sclValue::booleanKind : sclValue::noKind;
    // The suffix must end the name: "FLAG%" is a truth value, while "FLAG%X" is no name at all.
    // Reading p[1] stays within the text, since *p is not the final NUL.
    if (kind == sclValue::noKind || p[1] != 0)
        return sclValue::noKind;
    return kind;
}

bool isParentVariableName(const gstr& name, int kind)
{
    const int type = sclNameType(name);
    // A well-formed name is not enough, as a script keyword can be spelled like a plain variable.
    return type != sclValue::noKind && (kind == sclValue::noKind || type == kind) && !sclKeywordTable::instance().find(name);
}

int gargument::parse(const char* text, const char*& next)
{
    const char* p = text;
    // Only 2 will do, a comma after the name, because a name without a value is no argument. name
    // is overwritten even when the parse then fails.
    if (name.interpretItem(p, p) != 2)
        return 0;
    int result = 0;
    // The item reader's own answer, 1 or 2, becomes the result, so "LEVEL, 5" gives 1 and "LEVEL,
    // 5, " gives 2.
    switch (sclNameType(name)) {
    case 1: {
        gstr s;
        result = s.interpretItem(p, next);
        if (result)
            value.setString(s);
        break;
    }
    case 2: {
        double x = 0;
        result = parseDoubleItem(p, next, x);
        if (result)
            value.setNumber(x);
        break;
    }
    // A keyword other than TRUE or FALSE is turned into a failure here, although it was read well,
    // and value keeps what it had.
    case 4: {
        int32_t token = -1;
        result = parseKeywordItem(p, next, token);
        if (result && token == kwTRUE)
            value.setBoolean(1);
        else if (result && token == kwFALSE)
            value.setBoolean(0);
        else
            result = 0;
        break;
    }
    default: return 0;
    }
    return result;
}

void gargument::writeTo(gbyteStream& stream) const
{
    name.writeTo(stream);
    // This goes by the value's kind but readFrom by the name's, so the two must agree; otherwise
    // the reader would take the wrong number of bytes and lose its place in the stream.
    switch (value.kindOf()) {
    case sclValue::stringKind: value.text.writeTo(stream); break;
    case sclValue::numberKind: stream.writeDouble(value.number); break;
    case sclValue::booleanKind: stream.writeByte(value.truth ? 1 : 0); break;
    default: break;
    }
}

void gargument::readFrom(gbyteStream& stream)
{
    name.readFrom(stream, gbadData::throws);
    const int kind = sclNameType(name);
    // Without a kind the length of the value is unknown, so reading cannot go on.
    if (kind == sclValue::noKind)
        throw fsocketError::badData;
    readValueOfKind(stream, value, kind);
}

void writeValueOfKind(gbyteStream& stream, const sclValue& value, int kind)
{
    switch (kind) {
    case 1: value.text.writeTo(stream); break;
    case 2: stream.writeDouble(value.number); break;
    default: stream.writeByte(value.truth ? 1 : 0); break;
    }
}

void readValueOfKind(gbyteStream& stream, sclValue& value, int kind)
{
    switch (kind) {
    case 1: {
        gstr text;
        text.readFrom(stream, gbadData::throws);
        value.adoptString(text);
        break;
    }
    case 2: value.setNumber(stream.readDouble()); break;
    // Any byte other than 0 is stored as 1.
    default: value.setBoolean(stream.readByte() ? 1 : 0); break;
    }
}
