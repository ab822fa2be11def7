/*
 * Maps the two value keywords to field forms, and other tokens to none.
 */
#include "definition/gfieldForm.h"

#include "definition/gkeywordTokens.h"

fieldForm fieldFormOfKeyword(int32_t token)
{
    switch (token) {
    case kwNUMERICAL_VALUE: return fieldForm::number;
    case kwSTRING_VALUE: return fieldForm::text;
    default: return fieldForm::none;
    }
}
