/*
 * Maps each indicator keyword and record tag to a row that tells how to make an indicator of that
 * kind. A definition is looked up by keyword and a link record by tag, both in the same constant
 * table, and the row's factory then builds the object for its screen. A new kind needs a row here
 * to be found either way.
 */
#include "screens/gindicatorKinds.h"

#include "definition/gkeywordTokens.h"
#include "screens/ganalogGraph.h"
#include "screens/gind3DRect.h"
#include "screens/gindAnalogValue.h"
#include "screens/gindBistateObject.h"
#include "screens/gindBoundedObject.h"
#include "screens/gindDial.h"
#include "screens/gindDigitalValue.h"
#include "screens/gindLabel.h"
#include "screens/gindMarker.h"
#include "screens/gindMultistateObject.h"
#include "screens/gindShapeBitmap.h"
#include "screens/gindShapeLine.h"
#include "screens/gindShapeSpline.h"
#include "screens/gindShapeText.h"
#include "screens/gindStringValue.h"
#include "screens/gshape.h"

namespace {
// Takes a shape just to share one signature with makeShaped, so that both fit the table. A shape
// passed in is dropped.
template <class kindType>
std::unique_ptr<gindObject> make(gscreen& owner, std::unique_ptr<gshape>)
{
    return std::make_unique<kindType>(owner);
}

// The shape's ownership passes to the new indicator.
template <class kindType>
std::unique_ptr<gindObject> makeShaped(gscreen& owner, std::unique_ptr<gshape> shape)
{
    return std::make_unique<kindType>(owner, std::move(shape));
}

// In keyword order. The kinds fill in their factories as they are built.
const gindicatorKind kinds[] = {
    {kwN3D_RECT, gind3DRect::recordTag, false, false, make<gind3DRect>, sizeof(gind3DRect)},
    {kwANALOG_IND, 10, true, false, make<gindAnalogValue>, sizeof(gindAnalogValue)},
    {kwBISTATE_IND, gindBistateObject::recordTag, true, true, makeShaped<gindBistateObject>, sizeof(gindBistateObject)},
    {kwBITMAP, gindShapeBitmap::recordTag, false, false, make<gindShapeBitmap>, sizeof(gindShapeBitmap)},
    {kwDIAL, gindDial::recordTag, true, false, make<gindDial>, sizeof(gindDial)},
    {kwDIGITAL_IND, 9, true, false, make<gindDigitalValue>, sizeof(gindDigitalValue)},
    {kwELLIPSE, 6, false, false, make<gindShapeEllipse>, sizeof(gindShapeEllipse)},
    {kwGRAPH, ganalogGraph::recordTag, true, false, make<ganalogGraph>, sizeof(ganalogGraph)},
    {kwLABEL, gindLabel::recordTag, false, false, make<gindLabel>, sizeof(gindLabel)},
    {kwLINE, gindShapeLine::recordTag, false, false, make<gindShapeLine>, sizeof(gindShapeLine)},
    {kwMARKER, gindMarker::recordTag, true, false, make<gindMarker>, sizeof(gindMarker)},
    {kwMULTISTATE_IND, 8, true, true, makeShaped<gindMultistateObject>, sizeof(gindMultistateObject)},
    {kwRECTANGLE, 5, false, false, make<gindShapeRectangle>, sizeof(gindShapeRectangle)},
    {kwSPLINE, gindShapeSpline::recordTag, false, false, make<gindShapeSpline>, sizeof(gindShapeSpline)},
    {kwSTRING_IND, 11, true, false, make<gindStringValue>, sizeof(gindStringValue)},
    {kwTEXT, 4, false, false, make<gindShapeText>, sizeof(gindShapeText)},
};
}

// Returns a pointer into the constant table, which the caller must not free, or null for a token
// that names no indicator.
const gindicatorKind* findIndicatorKeyword(int32_t token)
{
    for (const gindicatorKind& k : kinds)
        if (k.token == token)
            return &k;
    return nullptr;
}

// The rows are not in tag order (ANALOG_IND's 10 stands before DIGITAL_IND's 9), so the table is
// searched from the start. The first match wins, so tags must be unique; an unknown tag gives
// null.
const gindicatorKind* findIndicatorTag(int32_t tag)
{
    for (const gindicatorKind& k : kinds)
        if (k.tag == tag)
            return &k;
    return nullptr;
}
