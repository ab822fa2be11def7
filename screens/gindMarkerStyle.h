#pragma once
// The marker of a DIAL in one condition (MARKER_OFF_STATE, MARKER_ON_STATE, MARKER_BLINK_STATE):
// either a picture of the image library centred on the marker's rectangle (IMAGE) or a line
// from the rectangle's first corner to its second (LINE_STYLE); one of the two, not both.
// An unknown picture name shows the library's default picture.
//
// Record: the line style, then, for a picture marker only, the picture's name; a receiver looks
// the name up in the library it is given.
#include "base/gstr.h"
#include "base/grectangle.h"
#include "definition/gparseObject.h"
#include "screens/glineStyle.h"

class gbitmapEntry;
class gbitmapHashtable;
class gbyteStream;
class gdrawContext;

class gindMarkerStyle : public gparseObject {
public:
    glineStyle line;
    gstr imageName;                  // null for a line marker
    gbitmapEntry* picture = nullptr; // the library's; null until looked up

    // IMAGE and LINE_STYLE, once each: 3 for the one that comes after the other, or for an
    // empty name.
    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;

    // What drawing over the rectangle covers: a line's box grown by how far it reaches, or the
    // picture around the rectangle's centre; null for a picture not looked up yet.
    grectangle extent(const grectangle& area) const;
    // What the marker may cover anywhere inside the rectangle (it moves along the bar): a
    // line's rectangle grown by its reach; the picture around either corner, and so around
    // every point between.
    grectangle reach(const grectangle& area) const;
    void draw(gdrawContext& context, const grectangle& area) const;
    // A picture marker looks its picture up again and answers 1; a line marker answers 0.
    int reloadImage(gbitmapHashtable& library);

    void writeTo(gbyteStream& stream) const;
    // A record with neither a line nor a name is fsocketError::badData.
    void readFrom(gbyteStream& stream, gbitmapHashtable& library);
};
