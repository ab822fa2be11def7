#include "screens/gfontCache.h"

#include <climits>

namespace {
gfontObject makeFont(const gfontCache::key& k, const std::string& face)
{
    gfontObject font;
    // The word is the platform's signed height: a negative one asks for the character height.
    font.height = static_cast<int32_t>(k.height);
    font.weight = static_cast<int32_t>(k.weight > 1000 ? 1000 : k.weight);
    font.italic = k.italic != 0;
    font.face = face;
    return font;
}

ggdiObjectCache<gfontCache::key, gfontObject>& fonts()
{
    static ggdiObjectCache<gfontCache::key, gfontObject> cache;
    return cache;
}

ggdiObjectCache<gbrushCache::key, gbrushObject>& brushes()
{
    static ggdiObjectCache<gbrushCache::key, gbrushObject> cache;
    return cache;
}
}

const gfontObject* gfontCache::getFont(uint32_t height, uint32_t weight, uint32_t italic, const void* family,
                                       const std::string& face)
{
    // The styles of a station image ask for a few fonts thousands of times in a row: the last
    // font this thread was given is given again without the cache's lock. Fonts never go.
    thread_local key lastKey{};
    thread_local const gfontObject* lastFont = nullptr;
    const key asked{height, weight, italic, family};
    if (lastFont && asked == lastKey)
        return lastFont;
    lastFont = fonts().get(asked, [&face](const key& k) { return makeFont(k, face); });
    lastKey = asked;
    return lastFont;
}

size_t gfontCache::size() { return fonts().size(); }

const gbrushObject* gbrushCache::getBrush(gcolour colour)
{
    return brushes().get(key{colour}, [](const key& k) {
        gbrushObject brush;
        brush.kind = gbrushKind::solid;
        brush.colour = k.colour;
        return brush;
    });
}
