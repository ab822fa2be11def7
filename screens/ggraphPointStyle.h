#pragma once
// How a MARKER draws its plot in one condition (its OFF_STATE, ON_STATE ... blocks): a line
// through all the points (LINE), and once, at the crosshair point, a vertical and a horizontal
// leader across the plot (X_LEADER, Y_LEADER), a label (TEXT in STYLE, in the marker's label
// rectangle) and a picture of the image library (IMAGE). IMAGE is required; TEXT and STYLE
// come together or not at all. In TEXT each single "%" stands for the text the marker passes
// (its LABEL register's text, or its register's name) and "%%" for one percent sign.
//
// Record: the picture's name, the X leader, the Y leader and the line, the label text, and the
// label style only when there is a text. A receiver looks the name up in the library it is
// given; a record without a picture name is malformed.
#include <vector>

#include "base/grectangle.h"
#include "base/gstr.h"
#include "definition/gparseObject.h"
#include "screens/gfontStyle.h"
#include "screens/glineStyle.h"

class gbitmapEntry;
class gbitmapHashtable;
class gbyteStream;
class gdrawContext;
struct gpoint;

class ggraphPointStyle : public gparseObject {
public:
    gbitmapEntry* picture = nullptr; // the library's; null until resolved
    gstr imageName;                  // null until IMAGE
    glineStyle xLeader, yLeader, line;
    gfontStyle labelStyle;
    gstr labelText; // null until TEXT

    // IMAGE, LINE, X_LEADER, Y_LEADER, STYLE and TEXT, once each; an empty name or text is 3.
    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;

    bool hasText() const { return !labelText.isNull(); }
    // The picture of the name in the library.
    void resolve(gbitmapHashtable& library);
    // Raises the widths to those of the leaders and the line that are given, and joins the
    // picture's rectangle (around its hot spot) into the label rectangle.
    void margins(uint32_t& xLeaderWidth, uint32_t& yLeaderWidth, uint32_t& lineWidth, grectangle& labelArea) const;
    // What drawing in the plot may cover: the picture around any point of it, and the plot
    // grown by the reach of each line given.
    grectangle extent(const grectangle& plot) const;
    // The line through the points, then at (x, y) the leaders, the label (unless suppressed;
    // substitution null shows the text as written) and the picture.
    void draw(gdrawContext& context, const grectangle& plot, int32_t x, int32_t y, const grectangle& labelArea,
              const gstr& substitution, bool suppressed, const std::vector<gpoint>& points) const;

    void writeTo(gbyteStream& stream) const;
    void readFrom(gbyteStream& stream, gbitmapHashtable& library);
};
