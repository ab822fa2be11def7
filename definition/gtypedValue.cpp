/*
 * Parses, copies and compares values whose kind decides which field counts. parse goes through
 * readKeyword to find the kind word, sets kind, then hands the rest of the text to the item reader
 * of that kind and returns the reader's answer. The table's copy constructor walks the source and
 * enters a fresh element for each entry, filled by operator=.
 */
#include "definition/gtypedValue.h"

#include "base/gexception.h"
#include "definition/glexicon.h"
#include "platform/charclass.h"

gtypedValue::gtypedValue(valueKind kind) : kind(kind)
{
    if (kind == string)
        text.setLength(0);
}

gtypedValue& gtypedValue::operator=(const gtypedValue& other)
{
    if (this == &other)
        return *this;
    name = other.name;
    kind = other.kind;
    switch (kind) {
    case bistate:
    case digital: integer = other.integer; break;
    case analog: real = other.real; break;
    case string: text = other.text; break;
    default: break;
    }
    return *this;
}

int gtypedValue::operator==(const gtypedValue& other) const
{
    if (kind != other.kind)
        return 0;
    switch (kind) {
    case bistate:
    case digital: return integer == other.integer;
    // Analog values must match exactly: one computed as 0.1 + 0.2 does not equal one read as 0.3,
    // and NaN does not equal itself.
    case analog: return real == other.real;
    case string: return text.compare(other.text) == 0;
    default: return 0;
    }
}

namespace {

const char* skipBlanks(const char* p)
{
    while (asciiIsSpace(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// The kind word (or ON/OFF) of a typed value: a whole list item, as the definition lists
// write it ("DIGITAL, 42"), or else the first blank-delimited word of the item, as station
// files write it ("DIGITAL 42"). 0 when neither is a keyword; otherwise next is where the
// value starts and the answer is the item reader's (1 the text ends, 2 a comma follows).
int readKeyword(const char* text, const char*& next, int32_t& token)
{
    if (int result = parseKeywordItem(text, next, token))
        return result;
    const char* word = skipBlanks(text);
    const char* end = word;
    while (*end && *end != ',' && !asciiIsSpace(static_cast<unsigned char>(*end)))
        ++end;
    // A word that ends at a comma or at the end of the text has had its chance as a whole item
    // above, so only one followed by a blank is looked up. In "DIGITAL 42" end stops at the blank
    // and next lands on the 4.
    if (end == word || !asciiIsSpace(static_cast<unsigned char>(*end)))
        return 0;
    int32_t found = findDefinitionKeyword(word, static_cast<int32_t>(end - word));
    if (found < 0)
        return 0;
    token = found;
    next = skipBlanks(end);
    return 2;
}

}

int gtypedValue::parse(const char* source, const char*& next)
{
    const char* valueText = nullptr;
    int32_t token = -1;
    if (!readKeyword(source, valueText, token))
        return 0;
    int result = 0;
    switch (token) {
    case kwBISTATE: {
        kind = bistate;
        const char* after = nullptr;
        int32_t word = -1;
        // The word is read into locals, so next and integer keep what they held when it is neither
        // ON nor OFF.
        result = parseKeywordItem(valueText, after, word);
        if (!result || (word != kwON && word != kwOFF))
            return 0;
        integer = word == kwON ? 1 : 0;
        next = after;
        break;
    }
    case kwDIGITAL: {
        kind = digital;
        uint32_t value = 0;
        result = parseUnsignedItem(valueText, next, value);
        // On a failed read integer keeps its old value, although kind has already changed.
        if (result)
            integer = value;
        break;
    }
    case kwANALOG: {
        kind = analog;
        double value = 0;
        result = parseDoubleItem(valueText, next, value);
        if (result)
            real = value;
        break;
    }
    case kwSTRING:
        kind = string;
        result = text.interpretItem(valueText, next);
        break;
    default: return 0;
    }
    defined = 1;
    return result;
}

// The order must follow the numbers of valueKind, since defaultTypedValue uses the kind as the
// index: digital is 2 and picks the third element.
const gtypedValue gtypedValueDefaults[5] = {
    gtypedValue(gtypedValue::none),   gtypedValue(gtypedValue::bistate), gtypedValue(gtypedValue::digital),
    gtypedValue(gtypedValue::analog), gtypedValue(gtypedValue::string),
};

gtypedValueTable::gtypedValueTable(const gtypedValueTable& source) : jhashTypedTable(5)
{
    jhashIterator entries(source);
    jhashKeyedObject* e = nullptr;
    while (entries.get(e)) {
        auto* copy = new gtypedValue();
        *copy = *elementOf(e);
        // Until enter succeeds the table does not own the copy, so it is freed here before the
        // throw.
        if (!enter(copy)) {
            delete copy;
            throw gtextException("entering a copied value failed in gtypedValueTable::gtypedValueTable()");
        }
    }
}
