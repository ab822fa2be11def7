/*
 * Maps the token of a type keyword to its value kind through one switch, with none for others.
 */
#include "definition/gvalueKind.h"

#include "definition/gkeywordTokens.h"

valueKind valueKindOfKeyword(int32_t token)
{
    switch (token) {
    case kwBISTATE: return valueKind::bistate;
    case kwDIGITAL: return valueKind::digital;
    case kwANALOG: return valueKind::analog;
    case kwSTRING: return valueKind::string;
    default: return valueKind::none;
    }
}
