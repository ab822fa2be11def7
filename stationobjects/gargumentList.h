#pragma once
// A program call embedded in a station object: the PROGRAM to start and its ARGUMENT values.
// Registers, devices, ports and data items use it; scripts add arguments at run time.
#include <cstdint>

#include "base/garray.h"
#include "base/gdatabaseTable.h"
#include "base/gstr.h"
#include "definition/gparseObject.h"
#include "script/gargument.h"

class gbyteStream;
class gdriverProgram;
class sclSource;

class gargumentList : public gparseObject {
public:
    sclSource* program = nullptr;   // the called program's script part; null until PROGRAM
    gptrArray<gargument> arguments; // in the order given; owned
    // When set, PROGRAM names a program of this table instead of the station's PROGRAM table.
    jhashTypedTable<gdriverProgram>* localPrograms = nullptr;

    gargumentList() = default;
    explicit gargumentList(jhashTypedTable<gdriverProgram>* localPrograms) : localPrograms(localPrograms) {}

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;

    // The program of that name, or a placeholder that its own block defines later.
    void linkProgram(const gstr& programName);
    // A keyword without a value that opens this call as the parent's child, for the PROGRAM
    // and ARGUMENT lines up to its END: 4 once the call names its program, 3 with a value.
    int openAsChild(gparseObject& parent, const gstr& value);

    // A program whose own block was read: a PROGRAM line that names no program block leaves
    // a placeholder without a text, which starts nothing.
    bool namesDefinedProgram() const;

    // The argument of that name (letter case ignored), or null.
    gargument* findArgument(const gstr& argumentName) const;
    // Appends a copy unless an argument of that name exists: 1 appended, 0 refused.
    int addArgument(const gstr& argumentName, const sclValue& value);

    // The arguments only; the program is not written.
    void writeTo(gbyteStream& stream) const;
    // Appends the arguments read; a name already in the list, or more than limit arguments
    // read, throws fsocketError::badData.
    void readFrom(gbyteStream& stream, int32_t limit = INT32_MAX);
};
