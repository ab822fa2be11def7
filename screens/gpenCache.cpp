/*
 * Makes geometric pens for line styles and keeps them in one cache, looked up by style index,
 * width and colour, with makePen supplying the pen for a new key.
 */
#include "screens/gpenCache.h"

#include <vector>

namespace {
// On and off lengths of each style before they are scaled by the width.
const std::vector<uint32_t> dashPatterns[] = {
    {},                 // solid
    {4, 4},             // dashed
    {0, 2},             // dotted
    {6, 2, 0, 2},       // center line
    {6, 2, 0, 2, 0, 2}, // break line
};

gpenObject makePen(const gpenCache::key& k)
{
    gpenObject pen;
    pen.geometric = true;
    pen.width = static_cast<int32_t>(k.width > INT32_MAX ? INT32_MAX : k.width);
    pen.colour = k.colour;
    // An index past the table draws solid and must not reach dashPatterns below.
    if (k.styleIndex == gpenCache::solid || k.styleIndex >= std::size(dashPatterns)) {
        pen.style = gpenStyle::solid;
        return pen;
    }
    pen.style = gpenStyle::userStyle;
    // Lengths grow with the width: a dashed pen 3 wide gets 4 * 3 + 1 = 13 on and 13 off, a dotted
    // one 1 and 7.
    for (uint32_t length : dashPatterns[k.styleIndex])
        pen.dashes.push_back(length * k.width + 1);
    return pen;
}

ggdiObjectCache<gpenCache::key, gpenObject>& cache()
{
    static ggdiObjectCache<gpenCache::key, gpenObject> pens;
    return pens;
}
}

const gpenObject* gpenCache::getPen(uint32_t styleIndex, uint32_t width, gcolour colour)
{
    return cache().get(key{styleIndex, width, colour}, makePen);
}

size_t gpenCache::size() { return cache().size(); }
