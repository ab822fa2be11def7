/*
 * Turns the current value of a string parameter into one part of a command. The attribute lines
 * set the width and the replacement character, the defaults settle what was left out, and encoding
 * passes the text through the fit method. The replacement state tells a missing line from an
 * explicit NONE, so that a second line is refused after either.
 */
#include "stationobjects/gstringCommandElement.h"

#include "definition/gfillCharacter.h"
#include "definition/gkeywordTokens.h"
#include "platform/charclass.h"
#include "definition/gtypedValue.h"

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
    // A width of -1 marks a line not given; this must run after the attribute lines, since it also
    // closes the replacement to them.
    if (field.width == -1)
        field.width = 0;
    if (replacementState == replacementNotGiven)
        replacementState = replacementNone;
}

gstr gstringCommandElement::fit(const gstr& text) const
{
    // -1 stands for no replacement and cannot clash with a stored character, which is 0 to 255.
    return field.fit(text, replacementState == replacementGiven ? replacement : -1);
}

bool gstringCommandElement::encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts)
{
    // Other passes succeed without adding a part.
    if (mode != valuePass)
        return true;
    // A parameter without a current value is sent as the empty string, fitted like any other text.
    const gtypedValue* current = currentValue(context);
    parts.add(fit(current ? current->text : gstr::emptyString));
    return true;
}
