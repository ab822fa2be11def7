#pragma once
// A COMMAND_ELEMENT of a command-response template or of a command's DATA block: one field of
// the command that a structured driver sends. Each kind writes its part of the command from a
// parameter value or from the other fields' parts.
#include <cstdint>

#include "base/gstr.h"
#include "definition/gparseObject.h"
#include "drivers/gserialDevice.h"

class g2command;
class g2commandResponseTemplate;
class g2device;
class g2driverParameterValueHashtable;
class g2serialTransaction;
class g2sendDataEntry;
class gdriver;
class gparameterDeclaration;
class gparameterDeclarationList;
class gtypedValue;

// What one field contributes to a command is a frame list: byte strings, each with the pause
// after it (gframeList::noPause for a literal part that the next bytes continue).
int64_t frameByteCount(const gframeList& frames);
// The strings joined, pauses dropped: what one field sent, for checks and echoes.
gstr joinedFrames(const gframeList& frames);

// What a field reads while the command is built.
class gcommandEncodeContext {
public:
    const g2driverParameterValueHashtable* driverValues = nullptr;   // the device's
    const g2driverParameterValueHashtable* templateValues = nullptr; // the command's, for its template
    const g2driverParameterValueHashtable* commandValues = nullptr;  // the command's own
    const gframeList* fieldParts = nullptr;                          // one entry per field of the command, in order
    int32_t fieldCount = 0;
    int32_t fieldIndex = 0; // the field being encoded
    // The run that composes the command, for the fields that compose a named DATA block; null
    // where fields are encoded outside a run.
    g2serialTransaction* transaction = nullptr;
    // The device the command goes to (a checksum program's driver statements reach it); null
    // where fields are encoded for no device.
    g2device* device = nullptr;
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
    // Writes the element's part of the command in the given pass. False when the command cannot
    // be composed (a measure beyond what the field can carry): the run sends nothing.
    virtual bool encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts) = 0;
    // A field whose measure covers the final bytes of others (a checksum, lengths included):
    // the measure pass writes it after every other field.
    virtual bool measuresLast() const { return false; }

    // The driver of the template or command that holds the element, or null.
    gdriver* owningDriver() const;

    // The parameter declarations of a scope as the owners reach them (0 the driver's, 1 the
    // template's, 2 the command's), or null when the element has no such scope: an element of a
    // template belongs to no command.
    gparameterDeclarationList* declarations(int32_t kind) const;

    // The current value of a declared parameter in its scope, or null when it has none.
    static const gtypedValue* valueOf(const gparameterDeclaration* declaration, const gcommandEncodeContext& context);
};

// The element of a COMMAND_ELEMENT kind word, in its not-given state, or null when the word
// names no kind that can be built (the line is refused). DATA only where dataAllowed: a
// command's DATA block cannot hold another.
gcommandElement* createTransactionElement(int32_t token, int32_t dataAllowed);

// A COMMAND_ELEMENT line: the value must be exactly one kind word. The element is made and
// handed over; the caller links it to its owner, keeps it and opens it. Setter answers 0 or 3.
int parseCommandElementLine(const gstr& value, int32_t dataAllowed, gcommandElement*& element);
