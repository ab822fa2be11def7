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
template <class kindType>
std::unique_ptr<gindObject> make(gscreen& owner, std::unique_ptr<gshape>)
{
    return std::make_unique<kindType>(owner);
}

template <class kindType>
std::unique_ptr<gindObject> makeShaped(gscreen& owner, std::unique_ptr<gshape> shape)
{
    return std::make_unique<kindType>(owner, std::move(shape));
}

// In keyword order. The kinds fill in their factories as they are built.
const gindicatorKind kinds[] = {
    {kwN3D_RECT, gind3DRect::recordTag, false, false, make<gind3DRect>},
    {kwANALOG_IND, 10, true, false, make<gindAnalogValue>},
    {kwBISTATE_IND, gindBistateObject::recordTag, true, true, makeShaped<gindBistateObject>},
    {kwBITMAP, gindShapeBitmap::recordTag, false, false, make<gindShapeBitmap>},
    {kwDIAL, gindDial::recordTag, true, false, make<gindDial>},
    {kwDIGITAL_IND, 9, true, false, make<gindDigitalValue>},
    {kwELLIPSE, 6, false, false, make<gindShapeEllipse>},
    {kwGRAPH, ganalogGraph::recordTag, true, false, make<ganalogGraph>},
    {kwLABEL, gindLabel::recordTag, false, false, make<gindLabel>},
    {kwLINE, gindShapeLine::recordTag, false, false, make<gindShapeLine>},
    {kwMARKER, gindMarker::recordTag, true, false, make<gindMarker>},
    {kwMULTISTATE_IND, 8, true, true, makeShaped<gindMultistateObject>},
    {kwRECTANGLE, 5, false, false, make<gindShapeRectangle>},
    {kwSPLINE, gindShapeSpline::recordTag, false, false, make<gindShapeSpline>},
    {kwSTRING_IND, 11, true, false, make<gindStringValue>},
    {kwTEXT, 4, false, false, make<gindShapeText>},
};
}

const gindicatorKind* findIndicatorKeyword(int32_t token)
{
    for (const gindicatorKind& k : kinds)
        if (k.token == token)
            return &k;
    return nullptr;
}

const gindicatorKind* findIndicatorTag(int32_t tag)
{
    for (const gindicatorKind& k : kinds)
        if (k.tag == tag)
            return &k;
    return nullptr;
}
