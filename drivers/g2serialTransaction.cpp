/*
 * Composes a command's bytes from its template when the run is constructed, and then collects the
 * named values and error codes read from the reply. Elements write into one part each and see each
 * other's parts through the context; the parts are joined only when all passes have succeeded, and
 * stay in elementParts so that a reply can be checked against what was sent. For each reply
 * startReply comes first, then clearReplyValues before a further attempt, while elements enter
 * what they read by name.
 */
#include "drivers/g2serialTransaction.h"

#include <utility>

#include "base/gexception.h"
#include "stationobjects/g2command.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gmatchRecord.h"

g2serialTransaction::g2serialTransaction(const g2command& definition, const g2driverParameterValueHashtable* deviceValues,
                                         const g2driverParameterValueHashtable* requestValues, g2device* device)
    : definition(&definition)
{
    context.device = device;
    context.driverValues = deviceValues;
    context.templateValues = &definition.templateValues;
    context.commandValues = requestValues;
    // The context points back at this run, and a copied run would carry a pointer to the original.
    context.transaction = this;
    // Without a template composedOk keeps its initial false, so nothing may be sent.
    if (definition.commandTemplate)
        composedOk = encodeElements(definition.commandTemplate->commandElements, composedCommand);
}

g2serialTransaction::~g2serialTransaction()
{
    values.deleteAllEntries();
    errorCodes.deleteAllEntries();
}

bool g2serialTransaction::compose(const gptrArray<gcommandElement>& elements, std::vector<gframeList>& parts, gframeList& out)
{
    // All parts exist before the context takes their address: a vector that grew during the passes
    // would leave fieldParts dangling.
    parts.assign(static_cast<size_t>(elements.count), gframeList());
    context.fieldParts = parts.data();
    context.fieldCount = elements.count;
    // The value pass runs every element and ignores `last`; the measure pass runs just those whose
    // measuresLast() equals it. The first element that fails ends the composition.
    auto encodeAll = [&](int32_t pass, bool last) {
        for (int32_t i = 0; i < elements.count; ++i) {
            if (pass == gcommandElement::measurePass && elements.data[i]->measuresLast() != last)
                continue;
            context.fieldIndex = i;
            if (!elements.data[i]->encode(context, pass, parts[static_cast<size_t>(i)]))
                return false;
        }
        return true;
    };
    // A checksum covers the bytes that lengths write in the measure pass, wherever it stands.
    if (!encodeAll(gcommandElement::valuePass, false) || !encodeAll(gcommandElement::measurePass, false) ||
        !encodeAll(gcommandElement::measurePass, true))
        return false;
    // Every string of the command stays within what a gstr can hold; the sum is taken in 64 bits
    // so that no part can make it wrap.
    int64_t total = frameByteCount(out);
    for (const gframeList& part : parts) {
        total += frameByteCount(part);
        if (total > maximumCommandBytes)
            return false;
    }
    // Appending starts after every check has passed, which is how a failure leaves `out`
    // untouched.
    for (const gframeList& part : parts)
        out.append(part);
    return true;
}

bool g2serialTransaction::encodeElements(const gptrArray<gcommandElement>& elements, gframeList& out)
{
    return compose(elements, elementParts, out);
}

bool g2serialTransaction::encodeNamedData(const gstr& name, gframeList& part)
{
    // Cleared first, so a name without a block succeeds with an empty part, and compose counts the
    // block's bytes from zero.
    part.clear();
    const g2commandData* block = definition ? definition->dataBlocks.findElement(name) : nullptr;
    if (!block)
        return true;
    // A fresh composition state: the block's elements see their own parts and indexes, and the
    // enclosing list finds its own again when the block is done.
    gcommandEncodeContext enclosing = context;
    std::vector<gframeList> blockParts;
    bool ok = compose(block->elements, blockParts, part);
    // Restored on failure as well: fieldParts now points into blockParts, which is destroyed on
    // return.
    context = enclosing;
    if (!ok)
        part.clear();
    return ok;
}

void g2serialTransaction::setValue(g2transactionValue* value)
{
    if (!values.enter(value)) {
        delete value;
        throw gtextException("duplicate value name in g2serialTransaction::setValue()");
    }
}

// The entry belongs to the table, so the pointer is good only until clearReplyValues, startReply
// or the destructor deletes it.
const g2transactionValue* g2serialTransaction::findValue(const gstr& name) const
{
    return static_cast<const g2transactionValue*>(values.find(name));
}

const gtypedValue* g2serialTransaction::parameterValue(const gparameterDeclaration& declaration) const
{
    return gcommandElement::valueOf(&declaration, context);
}

// Owns the value whatever the answer, so callers must not touch it afterwards. Only the first
// repeated name is kept: a reply giving A, A, B, B leaves A in `duplicate`.
bool g2serialTransaction::enter(g2transactionValue* value)
{
    if (values.find(value->name)) {
        if (duplicate.isNull())
            duplicate = value->name;
        delete value;
        return false;
    }
    values.enter(value);
    return true;
}

bool g2serialTransaction::enterInteger(const gstr& name, uint32_t integer)
{
    auto* v = new g2transactionValue();
    v->name = name;
    v->form = fieldForm::number;
    v->integer = integer;
    return enter(v);
}

bool g2serialTransaction::enterText(const gstr& name, const gstr& text)
{
    auto* v = new g2transactionValue();
    v->name = name;
    v->form = fieldForm::text;
    v->text = text;
    return enter(v);
}

void g2serialTransaction::setErrorCode(const gstr& name, fieldForm form, uint32_t number, const gstr& text)
{
    // An existing entry is overwritten in place, so a pointer from findErrorCode then shows the
    // newer code.
    auto* code = static_cast<g2transactionValue*>(errorCodes.find(name));
    if (!code) {
        code = new g2transactionValue();
        code->name = name;
        errorCodes.enter(code);
    }
    code->form = form;
    // The half that the form does not use is reset, so number 7 followed by text "E2" leaves
    // integer 0 and text "E2".
    code->integer = form == fieldForm::number ? number : 0;
    code->text = form == fieldForm::text ? text : gstr();
}

const g2transactionValue* g2serialTransaction::findErrorCode(const gstr& name) const
{
    return static_cast<const g2transactionValue*>(errorCodes.find(name));
}

const char* g2serialTransaction::elementStart(int32_t index) const
{
    if (!matchRecord || index < 0)
        return nullptr;
    return matchRecord->positionBefore(index);
}

// An index outside the parts gives an empty string, as every index does in a run that composed
// nothing.
gstr g2serialTransaction::sentElementBytes(int32_t index) const
{
    if (index < 0 || index >= sentElementCount())
        return gstr();
    return joinedFrames(elementParts[static_cast<size_t>(index)]);
}

// Leaves `duplicate` standing, so that a repeat seen in one attempt is still known after later
// attempts have dropped the values.
void g2serialTransaction::clearReplyValues()
{
    values.deleteAllEntries();
    errorCodes.deleteAllEntries();
}

void g2serialTransaction::startReply()
{
    clearReplyValues();
    duplicate = gstr();
}
