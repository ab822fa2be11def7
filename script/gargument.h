#pragma once
// One argument of a program call: a script variable name (its suffix gives the kind) and its
// value. On the link the kind is implied by the name; no kind word travels.
#include <cstdint>

#include "base/gstr.h"
#include "definition/sclValue.h"

class gbyteStream;

// The sclValue kind of a variable name: stringKind for "NAME$", booleanKind for "FLAG%",
// numberKind for a plain name, noKind when the text is no valid name.
int sclNameType(const gstr& name);
// A name that a calling program's variable of that kind may bear (any kind for 0): a valid name
// of the kind that is no keyword.
bool isParentVariableName(const gstr& name, int kind = 0);

// The value of a variable whose name is of that kind (1 text, 2 number, 4 truth value) as the
// link carries it: the name tells the kind, no kind word travels.
void writeValueOfKind(gbyteStream& stream, const sclValue& value, int kind);
void readValueOfKind(gbyteStream& stream, sclValue& value, int kind);

class gargument {
public:
    gstr name;
    sclValue value;

    // Reads "name, value" of an ARGUMENT line: 0 failure, 1 the text ends after the value,
    // 2 a comma follows (next is then past it).
    int parse(const char* text, const char*& next);

    void writeTo(gbyteStream& stream) const;
    // Throws fsocketError::badData for a name that is no script name.
    void readFrom(gbyteStream& stream);
};
