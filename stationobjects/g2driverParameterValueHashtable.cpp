/*
 * Compares, completes and prints tables of typed parameter values, which select one combination of
 * a command's or data object's parameters. valueFor and addFrom treat a value whose kind differs
 * from the declared type as not given. sameValue and appendSelectionKey have to agree on which
 * analog values are equal, or a combination that compares equal would get a different key.
 */
#include "stationobjects/g2driverParameterValueHashtable.h"

#include <cstring>

#include "base/gexception.h"
#include "definition/gparameterDeclaration.h"
#include "platform/locale.h"
#include "resources/stringIds.h"

namespace {

// A bistate value reads as what the command asks: a bit set ("mis") or reset ("remis").
constexpr int stringOnText = 59092;  // "mis"
constexpr int stringOffText = 59093; // "remis"

void appendValueText(gstr& out, const gtypedValue& value, const gparameterDeclaration& declaration)
{
    gstr text;
    switch (value.kind) {
    case gtypedValue::bistate:
        text.loadString(value.integer != 0 ? stringOnText : stringOffText);
        out.append(text);
        break;
    case gtypedValue::digital: {
        const gstr& name = declaration.getValueName(value.integer);
        // A digital value without a name in the declaration is printed as its number.
        if (!name.isNull())
            out.append(name);
        else
            out.appendUnsigned(value.integer);
        break;
    }
    // Ten significant digits at most, so two values that differ can print alike; this text is no
    // substitute for the selection key.
    case gtypedValue::analog: out.append(formatUserNumber("%.10G", value.real).c_str()); break;
    case gtypedValue::string:
        text.loadString(stringId::openQuote);
        out.append(text);
        out.appendEscaped(value.text, false);
        text.loadString(stringId::closeQuote);
        out.append(text);
        break;
    default: break;
    }
}

}

// For analog values the byte test accepts a NaN with the same bits, which == never does, and ==
// accepts 0.0 and -0.0, whose bytes differ.
bool g2driverParameterValueHashtable::sameValue(const gtypedValue& a, const gtypedValue& b)
{
    // Analog values are parameter keys: a NaN must find its own combination again.
    if (a.kind == gtypedValue::analog && b.kind == gtypedValue::analog)
        return std::memcmp(&a.real, &b.real, sizeof a.real) == 0 || a.real == b.real;
    return a == b;
}

int g2driverParameterValueHashtable::operator==(const g2driverParameterValueHashtable& other) const
{
    // Names are unique in a table, so with equal counts it is enough to look up each entry of one
    // table in the other; order plays no part.
    if (countEntries() != other.countEntries())
        return 0;
    jhashIterator entries(*this);
    gtypedValue* mine = nullptr;
    while (entries.get(mine)) {
        const gtypedValue* theirs = other.findValue(mine->name);
        if (!theirs || !sameValue(*mine, *theirs))
            return 0;
    }
    return 1;
}

// Appends one value to a key. The name is not part of it, so keys can be compared only when their
// values were appended in the same order of parameters.
void g2driverParameterValueHashtable::appendSelectionKey(std::string& key, const gtypedValue& value)
{
    key.push_back(static_cast<char>(value.kind));
    if (value.kind == gtypedValue::analog) {
        // Turns -0.0 into 0.0, which sameValue holds equal; other values, NaN included, keep their
        // exact bits.
        const double real = value.real == 0 ? 0.0 : value.real;
        char bits[sizeof real];
        std::memcpy(bits, &real, sizeof bits);
        key.append(bits, sizeof bits);
    } else if (value.kind == gtypedValue::string) {
        // The length in front keeps a separator inside the text from being taken for the end of
        // the value: "a;b" is written as 3:a;b; after the kind byte.
        key.append(std::to_string(value.text.length)).push_back(':');
        key.append(value.text.c_str(), static_cast<size_t>(value.text.length));
    } else {
        key.append(std::to_string(value.integer));
    }
    key.push_back(';');
}

bool g2driverParameterValueHashtable::matchesFixedValues(const gtypedValueTable& fixed,
                                                         const gparameterDeclarationList* declarations) const
{
    jhashIterator it(fixed);
    gtypedValue* v = nullptr;
    while (it.get(v)) {
        const gparameterDeclaration* declared = declarations ? declarations->findElement(v->name) : nullptr;
        // A fixed value that is not declared, or is declared with another type, has no say; with
        // null declarations every table matches.
        if (!declared || declared->type != v->kind)
            continue;
        const gtypedValue* held = valueFor(*declared);
        // A parameter this table lacks counts as its type's default, so a fixed value equal to
        // that default still matches.
        if (!sameValue(held ? *held : defaultTypedValue(v->kind), *v))
            return false;
    }
    return true;
}

const gtypedValue* g2driverParameterValueHashtable::valueFor(const gparameterDeclaration& declaration) const
{
    const gtypedValue* v = findValue(declaration.name);
    return v && v->kind == declaration.type ? v : nullptr;
}

// Overwrites an entry of the same name in place, whatever its kind, or enters a copy that the
// table keeps, so the argument may be a temporary.
void g2driverParameterValueHashtable::setValue(const gtypedValue& value)
{
    gtypedValue* entry = findValue(value.name);
    if (!entry) {
        auto* made = new gtypedValue();
        *made = value;
        if (!enter(made)) {
            delete made;
            throw gtextException("entering a value failed in g2driverParameterValueHashtable::setValue()");
        }
        return;
    }
    *entry = value;
}

void g2driverParameterValueHashtable::addDefaults(const gparameterDeclarationList& declarations, const gtypedValueTable& other,
                                                  const gtypedValueTable* declaredDefaults)
{
    for (const gparameterDeclaration* d = declarations.first; d; d = d->nextInList) {
        // An INTERNAL_PARAM is the command's own business: nobody gives it from outside.
        if (d->type < gtypedValue::bistate || d->type > gtypedValue::string || d->flag == 1)
            continue;
        const gtypedValue* given = other.findValue(d->name);
        // The two tables are tested differently: a value in other counts only with the declared
        // type, while an entry already in this table blocks the default whatever its kind.
        if ((given && given->kind == d->type) || findValue(d->name))
            continue;
        const gtypedValue* declared = declaredDefaults ? declaredDefaults->findValue(d->name) : nullptr;
        gtypedValue value(d->type);
        // A declared default of the wrong type is passed over for the type's general default. The
        // name is set afterwards, because assignment replaces it.
        value = declared && declared->kind == d->type ? *declared : defaultTypedValue(d->type);
        value.name = d->name;
        setValue(value);
    }
}

void g2driverParameterValueHashtable::addFrom(const gtypedValueTable& first, const gtypedValueTable& source,
                                              const gparameterDeclarationList& declarations)
{
    for (const gparameterDeclaration* d = declarations.first; d; d = d->nextInList) {
        // A name in first is skipped whatever the kind of its value. For the rest, a source value
        // of the declared type replaces one already here, and a parameter without such a value is
        // left as it was.
        if (first.findValue(d->name))
            continue;
        const gtypedValue* v = source.findValue(d->name);
        if (v && v->kind == d->type)
            setValue(*v);
    }
}

// Prints in the order of the declarations, for example " (A = 5, B = 7)". Values whose names are
// not declared are left out, and when none remains nothing is appended, not even the brackets.
void g2driverParameterValueHashtable::appendListText(gstr& out, const gparameterDeclarationList& declarations) const
{
    bool any = false;
    for (const gparameterDeclaration* d = declarations.first; d; d = d->nextInList) {
        const gtypedValue* v = findValue(d->name);
        if (!v)
            continue;
        out.append(any ? ", " : " (");
        any = true;
        out.append(d->name);
        out.append(" = ");
        appendValueText(out, *v, *d);
    }
    if (any)
        out.append(")");
}
