#pragma once
// A device context that records every call, with its arguments, as one line of text; model
// tests check draw operations against the lines. Given another context, it also forwards each
// call there, so that one list of calls can be compared with what a real context paints.
#include <string>
#include <vector>

#include "platform/drawing.h"

class recordingContext : public gdeviceContext {
public:
    explicit recordingContext(gdeviceContext* forwardTo = nullptr) : target(forwardTo) {}

    std::vector<std::string> calls;
    // The objects selected now (what the context would draw with).
    const gpenObject* pen = stockPen(gpenStyle::solid);
    const gbrushObject* brush = nullBrush();
    const gfontObject* font = defaultGuiFont();
    bool hasClip = false;

    const gpenObject* selectPen(const gpenObject* p) override;
    const gbrushObject* selectBrush(const gbrushObject* b) override;
    const gfontObject* selectFont(const gfontObject* f) override;
    gcolour setTextColour(gcolour colour) override;
    gcolour setBackgroundColour(gcolour colour) override;
    gbackgroundMode setBackgroundMode(gbackgroundMode mode) override;
    gcolour systemColour(gsystemColour which) override;

    void moveTo(int32_t x, int32_t y) override;
    void lineTo(int32_t x, int32_t y) override;
    void polyline(const gpoint* points, int32_t count) override;
    void polyBezierTo(const gpoint* points, int32_t count) override;
    void rectangle(const grect& r) override;
    void ellipse(const grect& r) override;
    void polygon(const gpoint* points, int32_t count) override;
    void fillRect(const grect& r, const gbrushObject& b) override;
    void frameRect(const grect& r, const gbrushObject& b) override;
    void drawEdge(grect& r, uint32_t edge, uint32_t flags) override;
    void drawFrameControl(grect& r, uint32_t type, uint32_t state) override;
    int32_t drawText(const char* text, int32_t length, grect& r, uint32_t format) override;
    void extTextOut(int32_t x, int32_t y, uint32_t options, const grect* r, const char* text, int32_t length) override;
    gsize textExtent(const char* text, int32_t length) override;
    gtextMetrics textMetrics() override;
    void bitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const gbitmapObject& bitmap, int32_t sx, int32_t sy,
                grasterOp op) override;
    void intersectClipRect(const grect& r) override;
    void selectClipRegion(const gregion* region) override;
    grect clipBox() override;
    gpoint setViewportOrigin(int32_t x, int32_t y) override;

private:
    void record(std::string line) { calls.push_back(std::move(line)); }

    gdeviceContext* target;
    gcolour text = rgbColour(0, 0, 0);
    gcolour background = rgbColour(255, 255, 255);
    gbackgroundMode mode = gbackgroundMode::opaque;
    gpoint origin;
};

std::string describe(const grect& r);
