#include "stationobjects/gstringCommandElement.h"

#include "definition/gfillCharacter.h"
#include "definition/gkeywordTokens.h"
#include "platform/charclass.h"
#include "scriptlib/gtypedValue.h"

int gstringCommandElement::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwREPLACEMENT) {
        if (replacementState != replacementNotGiven)
            return setter::givenTwice;
        gfillCharacter c;
        const char* next = nullptr;
        if (c.parse(value.c_str(), next, true) != 1)
            return setter::badValue;
        // NONE says in words what leaving the keyword out says: no replacement.
        if (c.state == gfillCharacter::givenNone) {
            replacementState = replacementNone;
            return setter::accepted;
        }
        if (!asciiIsPrint(c.character))
            return setter::badValue;
        replacement = c.character;
        replacementState = replacementGiven;
        return setter::accepted;
    }
    if (token == kwWIDTH)
        return field.setAttribute(token, value, false, false);
    return gparameterRef::setAttribute(token, value);
}

void gstringCommandElement::setDefaults()
{
    if (field.width == -1)
        field.width = 0;
    if (replacementState == replacementNotGiven)
        replacementState = replacementNone;
}

gstr gstringCommandElement::fit(const gstr& text) const
{
    int32_t w = field.width > 0 ? field.width : 0;
    gstr out;
    if (w == 0) {
        out = text;
        if (out.isNull())
            out.setLength(0);
    } else {
        out.setLength(w);
        bool left = field.justification == gfieldWidth::left;
        char fill = static_cast<char>(field.fill.character);
        if (text.length < w) {
            int32_t pad = w - text.length;
            int32_t at = left ? 0 : pad;
            for (int32_t i = 0; i < text.length; ++i)
                out.data[at + i] = text.data[i];
            for (int32_t i = 0; i < pad; ++i)
                out.data[left ? text.length + i : i] = fill;
        } else {
            int32_t from = left ? 0 : text.length - w;
            for (int32_t i = 0; i < w; ++i)
                out.data[i] = text.data[from + i];
        }
    }
    if (replacementState == replacementGiven)
        for (int32_t i = out.length - 1; i >= 0; --i)
            if (!asciiIsPrint(out.at(i)))
                out.data[i] = static_cast<char>(replacement);
    return out;
}

bool gstringCommandElement::encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts)
{
    if (mode != valuePass)
        return true;
    const gtypedValue* current = currentValue(context);
    parts.add(fit(current ? current->text : gstr::emptyString));
    return true;
}
