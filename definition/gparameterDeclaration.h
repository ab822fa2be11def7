#pragma once
// Declared parameters of drivers, command-response templates, commands and data objects: a name,
// where it was declared, its type, and for DIGITAL parameters the names of their values.
#include <cstdint>

#include "base/garray.h"
#include "base/gdatabaseTable.h"
#include "base/gobject.h"
#include "base/gstr.h"
#include "definition/gvalueKind.h"

class gparameterDeclaration : public gobject {
public:
    static constexpr int32_t driverParameter = 0;
    static constexpr int32_t templateParameter = 1;
    static constexpr int32_t commandParameter = 2; // also the parameters of data objects

    int32_t kind = 0;
    valueKind type = valueKind::none;  // none until declared or bound
    int32_t flag = 0;                  // 1 for a declaration by INTERNAL_PARAM
    gindexedPtrArray<gstr> valueNames; // DIGITAL only, keyed by value number
    gparameterDeclaration* nextInList = nullptr;

    // Reads the type word (and for DIGITAL its "n, name" pairs) and marks the declaration
    // defined. 0 on failure, else the last item's result: 1 the text ended, 2 a comma follows.
    int parseType(const char* text, const char*& next, int32_t declaringFlag);

    // The next declaration in definition order that INTERNAL_PARAM did not make, or null.
    gparameterDeclaration* nextDeclaration() const;
    // The name of value n, or the null string.
    const gstr& getValueName(uint32_t n) const;
    // The lowest value number whose name equals the text exactly: 1 and n, else 0.
    int findValue(const gstr& text, uint32_t& n) const;
};

class gparameterDeclarationList : public jhashTypedTable<gparameterDeclaration> {
public:
    gparameterDeclaration* first = nullptr;
    gparameterDeclaration* last = nullptr;

    explicit gparameterDeclarationList(int32_t bucketCount = 5) : jhashTypedTable(bucketCount) {}

    // A PARAMETER or INTERNAL_PARAM line ("name, type"): setter codes 0, 3 or 4 (the name was
    // declared before).
    int parseNewEntry(const gstr& value, int32_t kind, int32_t declaringFlag);
    // The declaration of the name, made (undefined, unchained) when missing, with the kind
    // stored; its type is left as it is.
    gparameterDeclaration* enterName(const gstr& name, int32_t kind);
    // A binding of a field to the parameter: as enterName, and the declaration takes the type
    // when it has none. Null, with nothing entered, when the name is declared with another type.
    gparameterDeclaration* bindName(const gstr& name, int32_t kind, valueKind type);
};
