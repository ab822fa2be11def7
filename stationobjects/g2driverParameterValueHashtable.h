#pragma once
// The parameter values that identify one value of a driver data object or one run of a driver
// command: typed values by parameter name. An entry counts for a parameter only when its kind
// is the parameter's type.
#include <string>

#include "definition/gtypedValue.h"

class gparameterDeclaration;
class gparameterDeclarationList;

class g2driverParameterValueHashtable : public gtypedValueTable {
public:
    explicit g2driverParameterValueHashtable(int32_t bucketCount = 5) : gtypedValueTable(bucketCount) {}
    // A 5-bucket table holding a copy of every entry.
    g2driverParameterValueHashtable(const g2driverParameterValueHashtable& source) : gtypedValueTable(source) {}

    // Equal kinds and values; analog values by their bits too, so that a NaN finds itself.
    static bool sameValue(const gtypedValue& a, const gtypedValue& b);
    // 1 when both hold the same names with equal values (sameValue).
    int operator==(const g2driverParameterValueHashtable& other) const;
    // Appends the value to a key that tells combinations of values apart: its kind, then the
    // value (an analog one by its bits, both zeros alike, so that a NaN finds its combination
    // again; a text after its length).
    static void appendSelectionKey(std::string& key, const gtypedValue& value);
    // Each fixed value whose name is declared with its kind equals this table's value for the
    // declaration (the zero value of its kind when the table has none).
    bool matchesFixedValues(const gtypedValueTable& fixed, const gparameterDeclarationList* declarations) const;

    // The entry of the declaration's name when it has the declaration's type, else null.
    const gtypedValue* valueFor(const gparameterDeclaration& declaration) const;
    // Enters a copy of the value under its name, replacing an entry of that name.
    void setValue(const gtypedValue& value);

    // For each declaration (but those of INTERNAL_PARAM), in declaration order, that neither `other` holds with its type nor
    // this table holds by name: an entry of that name with the declaration's default from
    // `declaredDefaults` when it has one of its type, else the zero value of its type.
    void addDefaults(const gparameterDeclarationList& declarations, const gtypedValueTable& other,
                     const gtypedValueTable* declaredDefaults = nullptr);
    // For each declaration that `first` does not hold: a copy of the source's entry of that
    // name when it has the declaration's type.
    void addFrom(const gtypedValueTable& first, const gtypedValueTable& source, const gparameterDeclarationList& declarations);
    // " (P1 = 3, P2 = 0.5, P3 = « ab »)" for the declarations that have an entry, in
    // declaration order; nothing when none has.
    void appendListText(gstr& out, const gparameterDeclarationList& declarations) const;
};
