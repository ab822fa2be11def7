/*
 * Reads a comma-separated line into a parameter reference with its arithmetic and range, and later
 * computes a number from that parameter's current value. Parsing also declares the parameter in
 * the caller's list, so the item points at a declaration which that list hands out. The append
 * function ties both to a data object: it parses against the object's parameters and hands the
 * finished item to a list.
 */
#include "stationobjects/grotateParam.h"

#include <memory>

#include "base/gstr.h"
#include "stationobjects/g2serialObject.h"
#include "definition/gparameterDeclaration.h"
#include "definition/gparseObject.h"
#include "definition/gtypedValue.h"

int grotateParam::parse(gparameterDeclarationList& list, const char* text, const char*& next)
{
    // Everything is read before anything is stored, so a refused line changes nothing.
    gstr parameterName;
    const char* p = nullptr;
    if (parameterName.interpretItem(text, p) != 2 || parameterName.length == 0)
        return 0;
    int32_t newOffset = 0;
    int32_t newFactor = 1;
    // A line that stops early leaves base and range as the object already had them.
    int32_t newBase = base;
    uint32_t newMinimum = minimum;
    uint32_t newMaximum = maximum;
    // A result of 2 means that a comma follows, which is required here because the factor must
    // come next.
    if (parseIntegerItem(p, p, newOffset) != 2)
        return 0;
    int result = parseIntegerItem(p, p, newFactor);
    if (result == 2) {
        result = parseIntegerItem(p, p, newBase);
        if (result == 2) {
            // A minimum is accepted only with a maximum after it.
            if (parseUnsignedItem(p, p, newMinimum) != 2)
                return 0;
            result = parseUnsignedItem(p, p, newMaximum);
            if (result != 0 && newMaximum < newMinimum)
                return 0;
        }
    }
    if (result == 0)
        return 0;
    if (gparameterDeclaration* existing = list.findElement(parameterName)) {
        if (existing->type != valueKind::none && existing->type != valueKind::digital)
            return 0;
    }
    gparameterDeclaration* declaration = list.enterName(parameterName, gparameterDeclaration::templateParameter);
    if (declaration->type == valueKind::none)
        declaration->type = valueKind::digital;
    parameter = declaration;
    offset = newOffset;
    factor = newFactor;
    base = newBase;
    minimum = newMinimum;
    maximum = newMaximum;
    next = p;
    return result;
}

int32_t grotateParam::value(const gtypedValueTable& values) const
{
    uint32_t p = 0;
    if (parameter) {
        const gtypedValue* v = values.findValue(parameter->name);
        if (v && v->kind == valueKind::digital)
            p = v->integer;
    }
    // The range is tested on the raw parameter value, before the offset is added.
    if (p < minimum || p > maximum)
        return 0;
    // Unsigned arithmetic wraps modulo 2^32; the result is read as two's complement.
    uint32_t r = (p + static_cast<uint32_t>(offset)) * static_cast<uint32_t>(factor) + static_cast<uint32_t>(base);
    return static_cast<int32_t>(r);
}

int appendRotateParamLine(g2serialObject* context, const gstr& value, gptrArray<grotateParam>& list)
{
    if (!context)
        return setter::badValue;
    auto item = std::make_unique<grotateParam>();
    const char* next = nullptr;
    // Only 1 will do: a 2 would mean that text follows the last item.
    if (item->parse(context->parameters, value.c_str(), next) != 1)
        return setter::badValue;
    list.append(item.get());
    item.release();
    return setter::accepted;
}
