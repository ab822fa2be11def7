#pragma once
// A COMMAND_ELEMENT of a command-response template or of a command's DATA block: one field of
// the command that a structured driver sends. Each kind writes its part of the command from a
// parameter value or from the other fields' parts.
#include <cstdint>

#include "base/garray.h"
#include "base/gstr.h"
#include "definition/gparseObject.h"

class g2command;
class g2commandResponseTemplate;
class g2driverParameterValueHashtable;
class g2sendDataEntry;
class gparameterDeclarationList;

// What one field contributes to a command: byte strings, each with a marker (-1 for a literal
// part).
class gcommandParts {
public:
    garray<gstr> parts;
    gvector<int32_t> markers;

    void append(gstr part, int32_t marker = -1);
    void clear();
    int64_t byteCount() const;
    // The parts joined, for checks and for the port.
    gstr joined() const;
};

// What a field reads while the command is built.
class gcommandEncodeContext {
public:
    const g2driverParameterValueHashtable* driverValues = nullptr;    // the device's
    const g2driverParameterValueHashtable* templateValues = nullptr;  // the command's, for its template
    const g2driverParameterValueHashtable* commandValues = nullptr;   // the command's own
    gcommandParts* fieldParts = nullptr;  // one entry per field of the command, in order
    int32_t fieldCount = 0;
    int32_t fieldIndex = 0;  // the field being encoded
};

class gcommandElement : public gparseObject {
public:
    // Encoding passes: the first writes every value, the second lets measures of other fields
    // (lengths) replace their placeholders.
    static constexpr int32_t valuePass = 1;
    static constexpr int32_t measurePass = 2;

    // The line that creates the element sets one of the two owners.
    g2commandResponseTemplate* owningTemplate = nullptr;
    g2command* owningCommand = nullptr;

    // The named entry of a DATA element; none for every other kind.
    virtual g2sendDataEntry* dataEntry() const { return nullptr; }
    virtual void encode(const gcommandEncodeContext& context, int32_t mode, gcommandParts& parts) = 0;

    // The parameter declarations of a scope as the owners reach them (0 the driver's, 1 the
    // template's, 2 the command's), or null when the element has no such scope: an element of a
    // template belongs to no command.
    gparameterDeclarationList* declarations(int32_t kind) const;
};
