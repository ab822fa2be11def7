/*
 * Parses, measures, paints and transfers a marker that is either a line across a rectangle or a
 * library picture at its centre. The line style decides the form: wherever it is given, the
 * picture is ignored. Size and painting of a picture marker depend on the looked-up library entry,
 * so they yield nothing until reloadImage or readFrom has fetched it.
 */
#include "screens/gindMarkerStyle.h"

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gdrawContext.h"
#include "screens/gindShapeBitmap.h"

namespace {
// Adds in 64 bits, since two large coordinates could overflow 32; an odd sum is cut toward zero,
// so 10 and 21 give 15.
int32_t middle(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} + b) / 2); }
}

int gindMarkerStyle::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwIMAGE:
        if (line.isGiven())
            return setter::badValue;
        return parseImageNameOnce(value, imageName);
    case kwLINE_STYLE:
        if (!imageName.isNull())
            return setter::badValue;
        return line.parseOnce(value);
    default: return gparseObject::setAttribute(token, value);
    }
}

int gindMarkerStyle::isComplete() { return (line.isGiven() || !imageName.isNull()) && gparseObject::isComplete(); }

grectangle gindMarkerStyle::extent(const grectangle& area) const
{
    if (area.isNull())
        return area;
    // Normalised first because the line may run from any corner to the opposite one, and growing
    // needs ordered edges.
    if (line.isGiven())
        return area.normalised().inset(-line.reach(), -line.reach());
    if (!picture)
        return grectangle();
    return picture->bounds.offset(middle(area.x1, area.x2), middle(area.y1, area.y2));
}

grectangle gindMarkerStyle::reach(const grectangle& area) const
{
    if (area.isNull() || line.isGiven() || !picture)
        return extent(area);
    grectangle r;
    // A picture reaching 8 pixels each way in an area from 100 to 140 covers 92 to 148 here, while
    // extent gives only 112 to 128.
    r.setUnion(picture->bounds.offset(area.x1, area.y1), picture->bounds.offset(area.x2, area.y2));
    return r;
}

void gindMarkerStyle::draw(gdrawContext& context, const grectangle& area) const
{
    if (line.isGiven()) {
        line.select(context);
        context.drawLine(area.x1, area.y1, area.x2, area.y2);
        return;
    }
    if (!picture)
        return;
    const grectangle& r = picture->bounds;
    context.drawBitmap(middle(area.x1, area.x2), middle(area.y1, area.y2), &picture->bitmaps.colour, picture->bitmaps.mask.get(),
                       grect{r.x1, r.y1, r.x2, r.y2});
}

int gindMarkerStyle::reloadImage(gbitmapHashtable& library)
{
    if (line.isGiven())
        return 0;
    // The new picture may have other bounds, so areas computed from extent or reach earlier no
    // longer hold.
    picture = library.getBitmap(imageName);
    return 1;
}

void gindMarkerStyle::writeTo(gbyteStream& stream) const
{
    // Written even for a picture marker: the reader learns from it whether a name follows.
    line.writeTo(stream);
    if (!line.isGiven())
        imageName.writeTo(stream);
}

void gindMarkerStyle::readFrom(gbyteStream& stream, gbitmapHashtable& library)
{
    line.readFrom(stream);
    if (line.isGiven())
        return;
    gstr name;
    name.readFrom(stream, gbadData::throws);
    // Checked on the local, so a refused record leaves imageName and picture unchanged.
    if (name.isEmpty())
        throw fsocketError::badData;
    imageName = std::move(name);
    picture = library.getBitmap(imageName);
}
