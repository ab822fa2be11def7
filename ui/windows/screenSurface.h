#pragma once
// The image a screen's window paints from, and the changed areas that wait to be drawn into it.
// Areas are drawn straight into the image, each cut to its area, so the window never shows half
// an area and nothing outside the areas is touched. Posted areas are drawn at most once a frame,
// however often they come: a flood of changes (or a blink phase of many indicators) costs one
// drawing a frame, each changed area drawn once.
//
// The owning window forwards its timer and msgRedrawQueuedAreas here, and says how to draw an
// area (drawAreaWith). Image pixels are the window's client pixels plus its scroll position; the
// screen's first corner lies at `corner` in the image. User-interface thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "base/grectangle.h"
#include "base/gwindowMessages.h"
#include "ui/qt/framePacer.h"
#include "ui/qt/painter.h"

class gscreen;
class gwindow;

class gscreenSurface {
public:
    // The timer of the owner that ends a frame.
    static constexpr uint32_t frameTimer = timerScreenFrame;

    explicit gscreenSurface(gwindow& owner) : owner(owner) {}

    // A fresh image of that size, its screen's first corner at corner; the queued areas go.
    void reset(int32_t width, int32_t height, gpoint corner);
    const QImage& image() const { return pixels; }
    int32_t width() const { return pixels.width(); }
    int32_t height() const { return pixels.height(); }

    // What the owner's redraw of an area (image pixels, right and bottom excluded) does.
    void drawAreaWith(std::function<void(const grect&)> draw) { drawArea = std::move(draw); }
    // Fills the area with the background and draws the screen's indicators in it, nothing
    // outside it. The image's first pixel stays where it is wherever the area lies, so patterns
    // keep their place.
    void drawScreen(gscreen& screen, const grect& area, gcolour background);

    // Posted areas (relative to the screen's first corner, inclusive corners) wait for the end of
    // the messages queued with them and for the end of the frame that drew areas last.
    void queue(const std::vector<grectangle>& areas);
    // Draws what waits and marks it for painting, shifted by the owner's scroll position.
    void drawQueued(gpoint scroll = {0, 0});
    // The owner's timer: true when it was the frame's.
    bool onTimer(uint32_t timerId, gpoint scroll = {0, 0});
    bool hasQueued() const { return !queued.empty(); }

private:
    gwindow& owner;
    QImage pixels;
    gpoint corner{0, 0};
    std::function<void(const grect&)> drawArea;
    std::vector<grect> queued; // image pixels, right and bottom excluded
    bool drawPosted = false;
    bool timerSet = false;
    gframePacer pacer;
};
