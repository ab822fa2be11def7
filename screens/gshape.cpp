/*
 * Makes empty shapes, chosen by station-file keyword or by link type byte. The new shape has no
 * geometry yet: setAttribute supplies it after a keyword, readFrom after a type byte. Both
 * switches cover the same six kinds, and a new kind needs a case in each.
 */
#include "screens/gshape.h"

#include "definition/gkeywordTokens.h"
#include "screens/gshapeBitmap.h"
#include "screens/gshapeBounded.h"
#include "screens/gshapeLine.h"
#include "screens/gshapeSpline.h"
#include "screens/gshapeText.h"

std::unique_ptr<gshape> createShapeForKeyword(int32_t token)
{
    switch (token) {
    case kwBITMAP: return std::make_unique<gshapeBitmap>();
    case kwELLIPSE: return std::make_unique<gshapeEllipse>();
    case kwLINE: return std::make_unique<gshapeLine>();
    case kwRECTANGLE: return std::make_unique<gshapeRectangle>();
    case kwSPLINE: return std::make_unique<gshapeSpline>();
    case kwTEXT: return std::make_unique<gshapeText>();
    default: return nullptr;
    }
}

std::unique_ptr<gshape> createShapeForType(int32_t type)
{
    // The labels are the same constants that each writeTo sends first. The byte is already
    // consumed here, because readFrom expects only the fields.
    switch (type) {
    case gshapeLine::type: return std::make_unique<gshapeLine>();
    case gshapeSpline::type: return std::make_unique<gshapeSpline>();
    case gshapeBitmap::type: return std::make_unique<gshapeBitmap>();
    case gshapeText::type: return std::make_unique<gshapeText>();
    case gshapeRectangle::type: return std::make_unique<gshapeRectangle>();
    case gshapeEllipse::type: return std::make_unique<gshapeEllipse>();
    default: return nullptr;
    }
}
