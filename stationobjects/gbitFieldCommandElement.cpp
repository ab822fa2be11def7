/*
 * Packs the states of up to eight parameters into one number and writes it through a data-field
 * format. Reading the station file binds a bit position to a parameter declaration, found or
 * entered in the scope that the keyword names. When a command is built, packedValue looks up the
 * current values of the bound parameters and combines them with the mask, and encode hands the
 * number to the format. The declarations belong to their scope's table; the element only points at
 * them.
 */
#include "stationobjects/gbitFieldCommandElement.h"

#include "definition/gkeywordTokens.h"
#include "definition/gparameterDeclaration.h"
#include "definition/gtypedValue.h"
#include "stationobjects/gnumberType.h"

namespace {

// The answer -1 tells setAttribute that the keyword binds no bit and must be offered to the base
// class and the format.
int32_t scopeOf(int32_t token)
{
    switch (token) {
    case kwDRIVER_PARAM: return gparameterDeclaration::driverParameter;
    case kwTEMPLATE_PARAM: return gparameterDeclaration::templateParameter;
    case kwPARAMETER: return gparameterDeclaration::commandParameter;
    default: return -1;
    }
}

}

int gbitFieldCommandElement::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwMASK) {
        if (maskGiven)
            return setter::givenTwice;
        int32_t n = 0;
        if (parseInteger(value.c_str(), n) != 1 || n < 0 || n > 255)
            return setter::badValue;
        mask = static_cast<uint8_t>(n);
        maskGiven = 1;
        return setter::accepted;
    }
    int32_t kind = scopeOf(token);
    if (kind >= 0) {
        const char* next = nullptr;
        int32_t bit = -1;
        // The answer 2 means that more follows the number, and the name must then be the last
        // item: "3, PUMP" binds bit 3 to PUMP. The range check has to precede the use of bit as an
        // index.
        if (parseIntegerItem(value.c_str(), next, bit) != 2 || bit < 0 || bit > 7)
            return setter::badValue;
        if (bits[bit])
            return setter::givenTwice;
        gstr name;
        if (name.interpretItem(next, next) != 1 || name.length == 0)
            return setter::badValue;
        gparameterDeclarationList* table = declarations(kind);
        if (!table)
            return setter::badValue;
        // Checked before entering, so that a refused line leaves no declaration behind.
        const gparameterDeclaration* known = table->findElement(name);
        // A declaration whose type is still open may be used here and becomes bistate below; one
        // already fixed to another type is refused.
        if (known && known->type != valueKind::none && known->type != valueKind::bistate)
            return setter::badValue;
        gparameterDeclaration* declaration = table->enterName(name, kind);
        if (declaration->type == valueKind::none)
            declaration->type = valueKind::bistate;
        bits[bit] = declaration;
        return setter::accepted;
    }
    // The base class goes first, and the format sees just the keywords that it answers with
    // unknown; any other answer, a refusal included, is final.
    int result = gcommandElement::setAttribute(token, value);
    if (result != setter::unknown)
        return result;
    return format.setAttribute(token, value, false);
}

void gbitFieldCommandElement::setDefaults()
{
    // The type must be settled before setDefaultWidth runs. A width given without a TYPE is kept;
    // just the -1 of a width not given becomes 1.
    if (format.type == numberType::none) {
        format.type = numberType::byte;
        if (format.field.width == -1)
            format.field.width = 1;
    }
    format.setDefaultWidth();
    if (!maskGiven)
        mask = 0;
}

int gbitFieldCommandElement::isComplete()
{
    bool anyBit = false;
    for (const gparameterDeclaration* b : bits)
        anyBit = anyBit || b;
    return anyBit && gcommandElement::isComplete() && format.isComplete() ? 1 : 0;
}

uint32_t gbitFieldCommandElement::packedValue(const gcommandEncodeContext& context) const
{
    uint32_t value = mask;
    for (int32_t i = 0; i < 8; ++i) {
        // A parameter without a current value counts as off.
        const gtypedValue* v = valueOf(bits[i], context);
        // The exclusive or means that a mask bit of 1 inverts its parameter. With mask 5 and the
        // parameters of bits 0 and 1 on, 5 becomes 4 and then 6. Bits 0 to 7 over an 8-bit mask
        // keep the result within 0..255.
        if (v && (v->kind == valueKind::analog ? v->real != 0 : v->integer != 0))
            value ^= 1u << i;
    }
    return value;
}

bool gbitFieldCommandElement::encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts)
{
    if (mode != valuePass)
        return true;
    parts.add(format.encode(packedValue(context)));
    return true;
}
