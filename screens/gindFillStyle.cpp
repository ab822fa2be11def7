/*
 * Draws one dial part; extent normalises first, so that the negative inset grows the rectangle
 * whichever corners were given.
 */
#include "screens/gindFillStyle.h"

#include "screens/gdrawContext.h"

grectangle gindFillStyle::extent(const grectangle& area) const { return area.normalised().inset(-line.reach(), -line.reach()); }

void gindFillStyle::draw(gdrawContext& context, const grectangle& area) const
{
    line.select(context);
    fill.select(context);
    context.drawRectangle(area.toRect());
}
