/*
 * Lists the desktop's screens and fits rectangles and sizes to them. The size and fitting
 * functions both read desktopScreens, so a list given to setScreensOverride replaces the real one
 * for both until it is reset. Both rely on the primary screen coming first.
 */
#include "ui/qt/screens.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <optional>

namespace {
std::optional<std::vector<gscreenInfo>>& override()
{
    static std::optional<std::vector<gscreenInfo>> screens;
    return screens;
}

// Right and bottom are exclusive edges; QRect::right() would give left + width - 1, one pixel
// less.
grect fromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

int64_t overlap(const grect& a, const grect& b)
{
    int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}
}

std::vector<gscreenInfo> desktopScreens()
{
    if (override())
        return *override();
    std::vector<gscreenInfo> list;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        list.push_back({fromQRect(primary->geometry()), fromQRect(primary->availableGeometry())});
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary)
            list.push_back({fromQRect(s->geometry()), fromQRect(s->availableGeometry())});
    if (list.empty())
        list.push_back({{0, 0, 1024, 768}, {0, 0, 1024, 768}});
    return list;
}

gsize primaryScreenSize()
{
    grect r = desktopScreens().front().bounds;
    return {r.width(), r.height()};
}

grect fitOntoScreens(const grect& rect)
{
    std::vector<gscreenInfo> screens = desktopScreens();
    const gscreenInfo* best = &screens.front();
    int64_t bestOverlap = 0;
    for (const gscreenInfo& s : screens) {
        int64_t o = overlap(rect, s.workArea);
        // Strictly greater, so a tie keeps the earlier screen and no overlap keeps the first.
        if (o > bestOverlap) {
            bestOverlap = o;
            best = &s;
        }
    }
    const grect& area = best->workArea;
    if (rect.isEmpty())
        return {area.left, area.top, area.left, area.top};
    // Capping the size first keeps the upper bound from falling below the lower, as std::clamp
    // requires. In an area from 0 to 1000, left 900 with width 300 moves to 700.
    int32_t cx = std::min(rect.width(), area.width());
    int32_t cy = std::min(rect.height(), area.height());
    int32_t x = std::clamp(rect.left, area.left, area.right - cx);
    int32_t y = std::clamp(rect.top, area.top, area.bottom - cy);
    return {x, y, x + cx, y + cy};
}

void setScreensOverride(const std::vector<gscreenInfo>* screens)
{
    if (screens)
        override() = *screens;
    else
        override().reset();
}

int32_t scaleToScreen(int32_t value, int32_t now, int32_t then)
{
    if (then <= 0)
        return value;
    int64_t product = static_cast<int64_t>(value) * now;
    // Integer division truncates towards zero, so half the divisor is first added away from zero:
    // 5 × 3 / 2 becomes (15 + 1) / 2 = 8, and -5 gives -8.
    int64_t half = then / 2;
    int64_t scaled = product >= 0 ? (product + half) / then : (product - half) / then;
    return static_cast<int32_t>(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
}
