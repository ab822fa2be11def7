/*
 * Turns the written form of a typed value into its kind and the member that holds that kind.
 * parse() isolates the leading word by hand, looks it up among the definition keywords, then hands
 * the rest to the item reader of that kind, whose result it passes on.
 */
#include "scriptlib/gtypedValue.h"

#include "definition/gkeywordTokens.h"
#include "definition/glexicon.h"

gtypedValue::gtypedValue(int32_t kind) : kind(kind)
{
    if (kind == 4)
        text.setLength(0);
}

int gtypedValue::parse(const char* source, const char*& next)
{
    if (!source)
        return 0;
    const char* p = source;
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* wordStart = p;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'))
        ++p;
    const char* wordEnd = p;
    while (*p == ' ' || *p == '\t')
        ++p;
    // The kind word stands alone before its value: a blank or a comma ends it.
    if (wordEnd == wordStart || (*p != ',' && p == wordEnd) || *p == '\0')
        return 0;
    // In "DIGITAL, 5" the comma and the blanks after it are passed, so the item reader starts at
    // the 5.
    if (*p == ',') {
        ++p;
        while (*p == ' ' || *p == '\t')
            ++p;
    }
    int32_t token = findDefinitionKeyword(gstr(wordStart, static_cast<int32_t>(wordEnd - wordStart)));
    int result = 0;
    switch (token) {
    case kwBISTATE: {
        kind = 1;
        int32_t word = -1;
        result = parseKeywordItem(p, next, word);
        // Other keywords are refused with kind already 1 and defined untouched.
        if (result == 0 || (word != kwON && word != kwOFF))
            return 0;
        integer = word == kwON ? 1 : 0;
        break;
    }
    case kwDIGITAL:
        kind = 2;
        result = parseUnsignedItem(p, next, integer);
        break;
    case kwANALOG:
        kind = 3;
        result = parseDoubleItem(p, next, real);
        break;
    case kwSTRING:
        kind = 4;
        result = text.interpretItem(p, next);
        break;
    default:
        return 0;
    }
    defined = 1;
    return result;
}
