/*
 * Turns "name, type" lines into table entries and chains the declared ones through nextInList in
 * the order they were first read. parseNewEntry defines the entry by name, links it, then lets
 * parseType read the rest of the line. enterName and bindName serve mere uses of a name: they find
 * or make its entry in the same table but do not link it.
 */
#include "definition/gparameterDeclaration.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gparseObject.h"

int gparameterDeclaration::parseType(const char* text, const char*& next, int32_t declaringFlag)
{
    flag = declaringFlag;
    const char* p = text;
    int32_t token = -1;
    int result = parseKeywordItem(p, p, token);
    if (result == 0)
        return 0;
    valueKind named = valueKindOfKeyword(token);
    if (named == valueKind::none)
        return 0;
    type = named;
    if (type == valueKind::digital) {
        // Each pass reads a number, which a comma must follow, and its name; a comma after the
        // name starts another pass. "DIGITAL, 0, Off, 1, On" gives 2 after the keyword, 2 after
        // Off and 1 after On, which ends the loop.
        while (result == 2) {
            uint32_t n = 0;
            if (parseUnsignedItem(p, p, n) != 2)
                return 0;
            gstr* valueName = valueNames.addNew(n);
            if (!valueName)
                return 0;
            result = valueName->interpretItem(p, p);
            if (result == 0)
                return 0;
        }
    }
    // Set only here, so a line refused above does not mark the declaration defined.
    defined = 1;
    next = p;
    return result;
}

gparameterDeclaration* gparameterDeclaration::nextDeclaration() const
{
    gparameterDeclaration* d = nextInList;
    while (d && d->flag == 1)
        d = d->nextInList;
    return d;
}

const gstr& gparameterDeclaration::getValueName(uint32_t n) const
{
    const gstr* s = valueNames.find(n);
    return s ? *s : gstr::nullString;
}

int gparameterDeclaration::findValue(const gstr& text, uint32_t& n) const
{
    return valueNames.findKey([&](const gstr& name) { return name.compare(text) == 0; }, n) ? 1 : 0;
}

int gparameterDeclarationList::parseNewEntry(const gstr& value, int32_t kind, int32_t declaringFlag)
{
    gstr entryName;
    const char* p = nullptr;
    if (entryName.interpretItem(value.c_str(), p) != 2 || entryName.length == 0)
        return setter::badValue;
    gparameterDeclaration* d = defineElement(entryName, undefinedReferenceCount);
    if (!d)
        return setter::givenTwice;
    // A declaration whose type failed to parse before may come back: chain it only once.
    if (d != last && !d->nextInList) {
        // The last entry has a null nextInList too, hence the separate test against last above.
        if (last)
            last->nextInList = d;
        else
            first = d;
        last = d;
    }
    d->kind = kind;
    return d->parseType(p, p, declaringFlag) == 1 ? setter::accepted : setter::badValue;
}

gparameterDeclaration* gparameterDeclarationList::enterName(const gstr& entryName, int32_t kind)
{
    gparameterDeclaration* d = crossReferenceElement(entryName, undefinedReferenceCount);
    d->kind = kind;
    return d;
}

gparameterDeclaration* gparameterDeclarationList::bindName(const gstr& entryName, int32_t kind, valueKind type)
{
    gparameterDeclaration* d = findElement(entryName);
    // Checked before entering, so that a refused binding leaves no declaration behind.
    if (d && d->type != valueKind::none && d->type != type)
        return nullptr;
    // Also overwrites the kind of a declaration that already existed.
    d = enterName(entryName, kind);
    if (d->type == valueKind::none)
        d->type = type;
    return d;
}
