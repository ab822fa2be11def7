#include "ui/windows/screenSurface.h"

#include <algorithm>
#include <tuple>

#include "ui/qt/painter.h"
#include "ui/qt/qtlayer.h"
#include "ui/qt/window.h"
#include "screens/gdrawContext.h"
#include "screens/gscreen.h"

namespace {
// More areas than this are drawn and marked for painting as the one rectangle around them: a
// drawing walks every indicator of the screen, a paint only copies the image, and the window
// system merges many small marks slowly.
constexpr size_t mostAreasApart = 16;

int32_t clampToInt(int64_t v, int32_t low, int32_t high) { return static_cast<int32_t>(std::clamp<int64_t>(v, low, high)); }

// Draws on the image inside one area only: clips given while drawing are cut to it, and
// removing the clip comes back to it, so that nothing around the area is touched.
class areaContext : public gqtDeviceContext {
public:
    areaContext(QPainter& painter, const grect& deviceArea)
        : gqtDeviceContext(painter, gqtLayer::palette()), area(deviceArea), whole(deviceArea)
    {
        gqtDeviceContext::selectClipRegion(&whole);
    }
    void selectClipRegion(const gregion* region) override
    {
        if (!region) {
            gqtDeviceContext::selectClipRegion(&whole);
            return;
        }
        gregion inside;
        for (const grect& r : region->rects)
            inside.add({std::max(r.left, area.left), std::max(r.top, area.top), std::min(r.right, area.right),
                        std::min(r.bottom, area.bottom)});
        gqtDeviceContext::selectClipRegion(&inside);
    }

private:
    const grect area;
    const gregion whole;
};
}

void gscreenSurface::reset(int32_t width, int32_t height, gpoint screenCorner)
{
    pixels = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    corner = screenCorner;
    queued.clear();
}

void gscreenSurface::drawScreen(gscreen& screen, const grect& wanted, gcolour background)
{
    const QRect area = toQRect(wanted) & pixels.rect();
    if (area.isEmpty())
        return;
    QPainter onImage(&pixels);
    onImage.fillRect(area, toQColor(background));
    areaContext dc(onImage, {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()});
    dc.setViewportOrigin(corner.x - screen.bounds.x1, corner.y - screen.bounds.y1);
    // The area in the screen's coordinates.
    const int32_t sx = area.left() - corner.x + screen.bounds.x1, sy = area.top() - corner.y + screen.bounds.y1;
    gregion clip(grect{sx, sy, sx + area.width(), sy + area.height()});
    gdrawContext context(dc, &clip);
    screen.drawIndicators(context);
}

void gscreenSurface::queue(const std::vector<grectangle>& areas)
{
    const int32_t w = pixels.width(), h = pixels.height();
    for (const grectangle& a : areas) {
        if (a.isNull())
            continue;
        // Kept just around the image first: an area of any size or place stays countable.
        queued.push_back({clampToInt(int64_t{a.x1} + corner.x, -1, w + 1), clampToInt(int64_t{a.y1} + corner.y, -1, h + 1),
                          clampToInt(int64_t{a.x2} + 1 + corner.x, -1, w + 1),
                          clampToInt(int64_t{a.y2} + 1 + corner.y, -1, h + 1)});
    }
    if (queued.empty() || drawPosted || timerSet)
        return;
    if (const uint32_t wait = pacer.wait()) {
        owner.setTimer(frameTimer, wait);
        timerSet = true;
        return;
    }
    drawPosted = owner.postMessage(msgRedrawQueuedAreas);
}

void gscreenSurface::drawQueued(gpoint scroll)
{
    drawPosted = false;
    pacer.shown();
    std::vector<grect> areas;
    areas.swap(queued);
    std::sort(areas.begin(), areas.end(), [](const grect& a, const grect& b) {
        return std::tie(a.top, a.left, a.bottom, a.right) < std::tie(b.top, b.left, b.bottom, b.right);
    });
    areas.erase(std::unique(areas.begin(), areas.end()), areas.end());
    // Those wholly off the image were clamped empty.
    std::erase_if(areas, [](const grect& r) { return r.isEmpty(); });
    if (areas.empty())
        return;
    auto toClient = [scroll](const grect& r) {
        return grect{r.left - scroll.x, r.top - scroll.y, r.right - scroll.x, r.bottom - scroll.y};
    };
    if (areas.size() <= mostAreasApart) {
        for (const grect& area : areas) {
            if (drawArea)
                drawArea(area);
            const grect client = toClient(area);
            owner.invalidate(&client);
        }
        return;
    }
    // Each drawing walks every indicator of the screen: many areas are drawn as the one
    // rectangle around them, which shows the same pixels.
    grect around = areas.front();
    for (const grect& r : areas)
        around = {std::min(around.left, r.left), std::min(around.top, r.top), std::max(around.right, r.right),
                  std::max(around.bottom, r.bottom)};
    if (drawArea)
        drawArea(around);
    const grect client = toClient(around);
    owner.invalidate(&client);
}

bool gscreenSurface::onTimer(uint32_t timerId, gpoint scroll)
{
    if (timerId != frameTimer)
        return false;
    owner.killTimer(frameTimer);
    timerSet = false;
    drawQueued(scroll);
    return true;
}
