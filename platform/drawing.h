#pragma once
// The drawing vocabulary of the system. Screens, indicators, lists and plots draw on a
// device context through this interface; the window layer (ui/qt/) implements it over QPainter and model
// tests record the calls. Coordinates are pixels; rectangles handed to a device context
// exclude their right and bottom edges. Text is Windows-1252 bytes.
#include <cstdint>
#include <string>
#include <vector>

// A colour value: red in the low byte, then green, then blue. The palette-relative flag
// (0x02000000) may be set; colours are plain RGB here, so it is ignored.
using gcolour = uint32_t;

constexpr gcolour rgbColour(unsigned r, unsigned g, unsigned b) { return (r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16); }
constexpr unsigned colourRed(gcolour c) { return c & 0xff; }
constexpr unsigned colourGreen(gcolour c) { return (c >> 8) & 0xff; }
constexpr unsigned colourBlue(gcolour c) { return (c >> 16) & 0xff; }
constexpr gcolour paletteRelative = 0x02000000;

struct gpoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const gpoint&) const = default;
};

struct gsize {
    int32_t cx = 0;
    int32_t cy = 0;
    bool operator==(const gsize&) const = default;
};

struct grect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool intersects(const grect& o) const
    {
        return !isEmpty() && !o.isEmpty() && o.left < right && left < o.right && o.top < bottom && top < o.bottom;
    }
    void inflate(int32_t dx, int32_t dy)
    {
        left -= dx;
        top -= dy;
        right += dx;
        bottom += dy;
    }
    bool operator==(const grect&) const = default;
};

// A set of rectangles (their union); the area that needs drawing, or a clip.
class gregion {
public:
    gregion() = default;
    explicit gregion(const grect& r) { add(r); }
    void add(const grect& r)
    {
        if (!r.isEmpty())
            rects.push_back(r);
    }
    bool isEmpty() const { return rects.empty(); }
    bool intersects(const grect& r) const
    {
        for (const grect& own : rects)
            if (own.intersects(r))
                return true;
        return false;
    }
    grect bounds() const;
    std::vector<grect> rects;
};

// The colours of the desktop's scheme that windows draw with.
enum class gsystemColour {
    window = 5,
    windowFrame = 6,
    windowText = 8,
    highlight = 13,
    highlightText = 14,
    buttonFace = 15,
    buttonShadow = 16,
    grayText = 17,
    buttonText = 18,
    buttonHighlight = 20,
    darkShadow3d = 21,
    light3d = 22,
};

enum class gpenStyle { solid, dash, dot, dashDot, dashDotDot, null, userStyle };

// Graphics objects are plain descriptions; whoever makes one keeps it alive while it is
// selected into a device context. The window layer turns them into Qt objects as it draws.
struct gpenObject {
    gpenStyle style = gpenStyle::solid;
    int32_t width = 1; // 0 and 1 draw one pixel wide
    gcolour colour = 0;
    bool geometric = false;       // geometric pens scale their width; cosmetic ones stay one pixel
    std::vector<uint32_t> dashes; // userStyle: on, off, on, off... in pixels
};

// tile: a colour image repeated over the area, as the pattern is.
enum class gbrushKind { solid, null, pattern, tile };

struct gbitmapObject;

struct gbrushObject {
    gbrushKind kind = gbrushKind::solid;
    gcolour colour = 0;
    // pattern: 8 rows of 8 bits, most significant bit leftmost. A set bit takes the
    // context's background colour, a clear bit its text colour.
    uint8_t pattern[8] = {};
    // tile: the image, whose first pixel lies on every point of the device whose coordinates
    // are multiples of its size. Kept alive by whoever made the brush.
    const gbitmapObject* tile = nullptr;
};

struct gfontObject {
    // Above 0: the cell height in pixels; below 0: the character height; 0: the default size.
    int32_t height = 0;
    int32_t weight = 400; // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::string face; // empty: the face of the default GUI font
    // The face and size of the desktop's default GUI font (height and face are not looked
    // at), with the weight and style given here.
    bool defaultGui = false;
};

// An image. A monochrome bitmap draws its clear bits in the context's text colour and its
// set bits in its background colour.
struct gbitmapObject {
    int32_t width = 0;
    int32_t height = 0;
    bool monochrome = false;
    std::vector<gcolour> pixels; // row by row; in a monochrome bitmap 0 is clear, anything else set
    gcolour at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Objects that exist once and are never freed.
const gpenObject* stockPen(gpenStyle style); // solid black or null
const gbrushObject* nullBrush();
const gfontObject* defaultGuiFont();

enum class gbackgroundMode { transparent = 1, opaque = 2 };

enum class grasterOp { copy, sourceAnd, sourceInvert, sourcePaint };

// Text format flags of drawText.
constexpr uint32_t dtLeft = 0x0000;
constexpr uint32_t dtCenter = 0x0001;
constexpr uint32_t dtRight = 0x0002;
constexpr uint32_t dtVCenter = 0x0004;
constexpr uint32_t dtBottom = 0x0008;
constexpr uint32_t dtWordBreak = 0x0010;
constexpr uint32_t dtSingleLine = 0x0020;
constexpr uint32_t dtExpandTabs = 0x0040;
constexpr uint32_t dtNoClip = 0x0100;
constexpr uint32_t dtCalcRect = 0x0400;
constexpr uint32_t dtNoPrefix = 0x0800;

// Options of extTextOut.
constexpr uint32_t etoOpaque = 0x0002;
constexpr uint32_t etoClipped = 0x0004;

// Edges of drawEdge.
constexpr uint32_t bdrRaisedOuter = 0x0001;
constexpr uint32_t bdrSunkenOuter = 0x0002;
constexpr uint32_t bdrRaisedInner = 0x0004;
constexpr uint32_t bdrSunkenInner = 0x0008;
constexpr uint32_t edgeRaised = bdrRaisedOuter | bdrRaisedInner;
constexpr uint32_t edgeSunken = bdrSunkenOuter | bdrSunkenInner;
constexpr uint32_t edgeEtched = bdrSunkenOuter | bdrRaisedInner;
constexpr uint32_t edgeBump = bdrRaisedOuter | bdrSunkenInner;
constexpr uint32_t bfLeft = 0x0001;
constexpr uint32_t bfTop = 0x0002;
constexpr uint32_t bfRight = 0x0004;
constexpr uint32_t bfBottom = 0x0008;
constexpr uint32_t bfRect = bfLeft | bfTop | bfRight | bfBottom;
constexpr uint32_t bfAdjust = 0x2000;

// Frame controls of drawFrameControl.
constexpr uint32_t dfcButton = 4;
constexpr uint32_t dfcsButtonPush = 0x0010;
constexpr uint32_t dfcsAdjustRect = 0x2000;
constexpr uint32_t dfcsPushed = 0x0200;

struct gtextMetrics {
    int32_t height = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t averageCharWidth = 0;
};

class gdeviceContext {
public:
    virtual ~gdeviceContext() = default;

    // Selecting an object returns the one it displaced.
    virtual const gpenObject* selectPen(const gpenObject* pen) = 0;
    virtual const gbrushObject* selectBrush(const gbrushObject* brush) = 0;
    virtual const gfontObject* selectFont(const gfontObject* font) = 0;
    virtual gcolour setTextColour(gcolour colour) = 0;
    virtual gcolour setBackgroundColour(gcolour colour) = 0;
    virtual gbackgroundMode setBackgroundMode(gbackgroundMode mode) = 0;
    virtual gcolour systemColour(gsystemColour which) = 0;

    // Lines with the current pen; lineTo does not draw its end point.
    virtual void moveTo(int32_t x, int32_t y) = 0;
    virtual void lineTo(int32_t x, int32_t y) = 0;
    virtual void polyline(const gpoint* points, int32_t count) = 0;
    // Cubic curves from the current position: control, control, end; count is a multiple of 3.
    virtual void polyBezierTo(const gpoint* points, int32_t count) = 0;

    // Shapes: outlined with the current pen and filled with the current brush.
    virtual void rectangle(const grect& r) = 0;
    virtual void ellipse(const grect& r) = 0;
    virtual void polygon(const gpoint* points, int32_t count) = 0;

    virtual void fillRect(const grect& r, const gbrushObject& brush) = 0;
    void fillSolidRect(const grect& r, gcolour colour);
    void fillSystemRect(const grect& r, gsystemColour which) { fillSolidRect(r, systemColour(which)); }
    // A one-pixel frame painted with the brush.
    virtual void frameRect(const grect& r, const gbrushObject& brush) = 0;
    // Three-dimensional edges in the scheme's colours; with bfAdjust the rectangle shrinks
    // by the edges drawn.
    virtual void drawEdge(grect& r, uint32_t edge, uint32_t flags) = 0;
    // A push-button face; with dfcsAdjustRect the rectangle shrinks to the face.
    virtual void drawFrameControl(grect& r, uint32_t type, uint32_t state) = 0;

    // Text in the current font and text colour. With dtCalcRect nothing is drawn and the
    // rectangle takes the size the text needs. Returns the height of the text.
    virtual int32_t drawText(const char* text, int32_t length, grect& r, uint32_t format) = 0;
    // Text whose top left is at (x, y); etoOpaque fills the rectangle with the background
    // colour first, etoClipped keeps the text inside it.
    virtual void extTextOut(int32_t x, int32_t y, uint32_t options, const grect* r, const char* text, int32_t length) = 0;
    virtual gsize textExtent(const char* text, int32_t length) = 0;
    virtual gtextMetrics textMetrics() = 0;

    // Copies width x height pixels of the bitmap, from (sx, sy), to (x, y).
    virtual void bitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const gbitmapObject& bitmap, int32_t sx, int32_t sy,
                        grasterOp op) = 0;

    // Inverts the colours of the pixels of the rectangle (a mark that drawing it again
    // removes); a context that has no pixels ignores it.
    virtual void invertRect(const grect& /*r*/) {}
    virtual void intersectClipRect(const grect& r) = 0;
    // Replaces the clip by the region; null removes every clip.
    virtual void selectClipRegion(const gregion* region) = 0;
    virtual grect clipBox() = 0;
    // Moves the logical origin; returns the previous one.
    virtual gpoint setViewportOrigin(int32_t x, int32_t y) = 0;
};

// Writes each character at its own column of a grid, cellWidth pixels apart from x, in the
// current font and text colour, so that text keeps to the grid whatever the face's advances;
// the cells' background is the caller's to paint.
void textInCells(gdeviceContext& dc, int32_t x, int32_t y, const char* text, int32_t length, int32_t cellWidth);

// The dotted frame of the list entry that has the focus, in the given colour.
void drawFocusFrame(gdeviceContext& dc, const grect& r, gcolour colour);
