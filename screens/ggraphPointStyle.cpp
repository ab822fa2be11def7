/*
 * Turns the keywords of one plotted condition into a picture, up to three line styles and an
 * optional label, then measures, draws and streams them. Parsing stores only the image's name;
 * resolve must run before margins, extent and draw take the picture into account, because they
 * skip it while the pointer is null. A style read from a stream resolves itself as its last step.
 * The null state of the label text decides in checking, drawing and streaming alike whether there
 * is a label.
 */
#include "screens/ggraphPointStyle.h"

#include <algorithm>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gdrawContext.h"
#include "screens/gindShapeBitmap.h"

int ggraphPointStyle::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwIMAGE: return parseImageNameOnce(value, imageName);
    case kwLINE: return line.parseOnce(value);
    case kwX_LEADER: return xLeader.parseOnce(value);
    case kwY_LEADER: return yLeader.parseOnce(value);
    case kwSTYLE: return labelStyle.parseOnce(value);
    case kwTEXT: {
        if (!labelText.isNull())
            return setter::givenTwice;
        // Parsed into a local first, so a refused or empty text leaves labelText null and
        // hasText() false.
        gstr text;
        if (parseTextOnce(value, text) != setter::accepted || text.isEmpty())
            return setter::badValue;
        labelText = std::move(text);
        return setter::accepted;
    }
    default: return gparseObject::setAttribute(token, value);
    }
}

int ggraphPointStyle::isComplete()
{
    // Comparing the two flags refuses a text without a style as well as a style without a text;
    // both present or both absent pass.
    return !imageName.isNull() && hasText() == labelStyle.isGiven() && gparseObject::isComplete();
}

// The pointer is borrowed: the library keeps ownership, so its entry must outlive the use made of
// it here.
void ggraphPointStyle::resolve(gbitmapHashtable& library) { picture = library.getBitmap(imageName); }

// The arguments are running totals that must hold values on entry, so several styles can be
// measured in turn: a width of 2 meeting leaders of 5 and then 3 ends at 5.
void ggraphPointStyle::margins(uint32_t& xLeaderWidth, uint32_t& yLeaderWidth, uint32_t& lineWidth, grectangle& labelArea) const
{
    if (xLeader.isGiven())
        xLeaderWidth = std::max(xLeaderWidth, xLeader.width);
    if (yLeader.isGiven())
        yLeaderWidth = std::max(yLeaderWidth, yLeader.width);
    if (line.isGiven())
        lineWidth = std::max(lineWidth, line.width);
    if (picture)
        labelArea.setUnion(labelArea, picture->bounds);
}

grectangle ggraphPointStyle::extent(const grectangle& plot) const
{
    grectangle area;
    if (plot.isNull())
        return area;
    // The hot spot may lie on any plot point, and placing the picture at two opposite corners
    // covers all positions between. A picture from -4 to 4 on a plot from 10 to 100 gives 6 to 14
    // and 96 to 104, together 6 to 104.
    if (picture && !picture->bounds.isNull()) {
        const grectangle around = plot.normalised();
        grectangle low = picture->bounds.offset(around.x1, around.y1);
        grectangle high = picture->bounds.offset(around.x2, around.y2);
        area.setUnion(low, high);
    }
    // A negative inset grows the plot: a reach of 2 turns 10 to 100 into 8 to 102.
    for (const glineStyle* l : {&xLeader, &yLeader, &line})
        if (l->isGiven())
            area.setUnion(area, plot.normalised().inset(-l->reach(), -l->reach()));
    return area;
}

void ggraphPointStyle::draw(gdrawContext& context, const grectangle& plot, int32_t x, int32_t y, const grectangle& labelArea,
                            const gstr& substitution, bool suppressed, const std::vector<gpoint>& points) const
{
    if (line.isGiven() && !points.empty()) {
        line.select(context);
        context.deviceContext().polyline(points.data(), static_cast<int32_t>(points.size()));
    }
    if (xLeader.isGiven()) {
        xLeader.select(context);
        context.drawLine(x, plot.y1, x, plot.y2);
    }
    if (yLeader.isGiven()) {
        yLeader.select(context);
        context.drawLine(plot.x1, y, plot.x2, y);
    }
    if (hasText() && !suppressed && !labelArea.isNull()) {
        // The substitution reads labelText and writes to the copy, so the stored pattern keeps its
        // percent signs for the next draw.
        gstr shown = labelText;
        if (!substitution.isNull())
            shown.substitutePercent(labelText, substitution);
        labelStyle.select(context);
        // The label rectangle is relative to the crosshair: a left edge of 5 with x at 100 is
        // drawn from 105.
        context.drawText(shown.c_str(), shown.length, labelArea.offset(x, y).toRect());
    }
    if (picture) {
        const grectangle& r = picture->bounds;
        context.drawBitmap(x, y, &picture->bitmaps.colour, picture->bitmaps.mask.get(), grect{r.x1, r.y1, r.x2, r.y2});
    }
}

void ggraphPointStyle::writeTo(gbyteStream& stream) const
{
    imageName.writeTo(stream);
    xLeader.writeTo(stream);
    yLeader.writeTo(stream);
    line.writeTo(stream);
    labelText.writeTo(stream);
    // No flag precedes the label style. The reader decides from the text it has just read, so the
    // text must be written first.
    if (hasText())
        labelStyle.writeTo(stream);
}

void ggraphPointStyle::readFrom(gbyteStream& stream, gbitmapHashtable& library)
{
    // The name is checked before any member changes, so a record without one throws with this
    // style untouched.
    gstr name;
    name.readFrom(stream, gbadData::throws);
    if (name.isEmpty())
        throw fsocketError::badData;
    imageName = std::move(name);
    xLeader.readFrom(stream);
    yLeader.readFrom(stream);
    line.readFrom(stream);
    gstr text;
    text.readFrom(stream, gbadData::throws);
    labelText = std::move(text);
    if (hasText())
        labelStyle.readFrom(stream);
    resolve(library);
}
