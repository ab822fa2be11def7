/*
 * Shares the client area of a dockable bar between a log window and an optional one-line notice
 * above it. placeWindow divides the area; OnSize and setNotice both go through it, so the
 * noticeArea that DoPaint draws in matches the place given to the child window. loadSizes and
 * saveSizes carry the sizes between the registry and the base bar. loadSizes also sets
 * firstLayout, which CalcDynamicLayout uses up once, so it has to run before the first layout for
 * the saved floating width to count.
 */
#include "ui/windows/logBar.h"

#include <algorithm>

#include "base/gjournalSink.h"
#include "base/gregistryKey.h"
#include "ui/qt/screens.h"
#include "ui/windows/mainFrame.h"

namespace {
constexpr int32_t defaultDockedHeight = 120;
constexpr int32_t defaultFloatWidth = 300;
constexpr int32_t defaultFloatHeight = 180;
constexpr int32_t noticeMargin = 2; // around the notice's text

gregistryKey section(const char* suffix)
{
    gstr name(barStateSection);
    name.append(suffix);
    return gregistryKey::profileSection(name);
}

// A stored size of nothing, or a negative one, is no size: the default. One beyond the screen
// is the screen.
int32_t usable(int32_t size, int32_t fallback, int32_t screen)
{
    if (size <= 0)
        return fallback;
    // With a screen size of zero or less there is no upper limit and the stored size stands.
    return screen > 0 && size > screen ? screen : size;
}
}

CLogBar::CLogBar() = default;
CLogBar::~CLogBar() = default;

void CLogBar::loadSizes()
{
    gregistryKey bar = section("-Bar3");
    int32_t docked = bar.readInt(gstr("DockedCY"), defaultDockedHeight);
    int32_t floatCx = bar.readInt(gstr("FloatCX"), defaultFloatWidth);
    int32_t floatCy = bar.readInt(gstr("FloatCY"), defaultFloatHeight);
    gsize screen = primaryScreenSize();
    gregistryKey summary = section("-Summary");
    // The present screen is the default, so without a saved screen size the comparisons below find
    // no change and nothing is scaled.
    int32_t savedCx = summary.readInt(gstr("ScreenCX"), screen.cx);
    int32_t savedCy = summary.readInt(gstr("ScreenCY"), screen.cy);
    if (screen.cx != savedCx)
        floatCx = scaleToScreen(floatCx, screen.cx, savedCx);
    if (screen.cy != savedCy) {
        docked = scaleToScreen(docked, screen.cy, savedCy);
        floatCy = scaleToScreen(floatCy, screen.cy, savedCy);
    }
    // The limits come after the scaling, so they apply to the sizes meant for the present screen.
    horzDockedSize.cy = usable(docked, defaultDockedHeight, screen.cy);
    floatingSize.cx = usable(floatCx, defaultFloatWidth, screen.cx);
    floatingSize.cy = usable(floatCy, defaultFloatHeight, screen.cy);
    firstLayout = true;
}

void CLogBar::saveSizes()
{
    gregistryKey bar = section("-Bar3");
    bar.writeInt(gstr("DockedCY"), horzDockedSize.cy);
    bar.writeInt(gstr("FloatCX"), floatingSize.cx);
    bar.writeInt(gstr("FloatCY"), floatingSize.cy);
}

gsize CLogBar::CalcDynamicLayout(int32_t length, uint32_t mode)
{
    // The first layout that asks for no length after start-up gets the saved floating width.
    if (length == 0 && firstLayout) {
        length = floatingSize.cx;
        // Later calls with length 0 reach the base class unchanged.
        firstLayout = false;
    }
    return DKControlBar::CalcDynamicLayout(length, mode);
}

void CLogBar::setNotice(const gstr& text)
{
    if (text == noticeText)
        return;
    noticeText = text;
    // Has to come before the redraw, because DoPaint draws in the noticeArea worked out here.
    placeWindow(true);
    redrawBar();
}

void CLogBar::DoPaint(gdeviceContext& dc)
{
    // The log window covers the bar but for the notice; the bar draws no borders of its own.
    if (noticeText.isEmpty() || noticeArea.isEmpty())
        return;
    const int32_t kind = plogKindNumber(journalFaultKind);
    gfontObject bold;
    bold.defaultGui = true;
    bold.weight = 800;
    const gfontObject* old = dc.selectFont(CLogWindow::kindIsBold(kind) ? &bold : defaultGuiFont());
    dc.setTextColour(CLogWindow::kindColour(kind));
    dc.setBackgroundMode(gbackgroundMode::transparent);
    grect text = noticeArea;
    text.left += noticeMargin;
    dc.drawText(noticeText.c_str(), noticeText.length, text, dtLeft | dtVCenter | dtSingleLine | dtNoPrefix);
    dc.selectFont(old);
}

int CLogBar::OnCreate()
{
    if (DKControlBar::OnCreate() == -1)
        return -1;
    return window.create(this, idLogWindow) ? 0 : -1;
}

void CLogBar::OnSize(uint32_t type, int32_t cx, int32_t cy)
{
    DKControlBar::OnSize(type, cx, cy);
    placeWindow(false);
}

void CLogBar::placeWindow(bool redraw)
{
    grect floating = clientRect();
    floating.inflate(-2, -2);
    // For a client area of 600 by 120 the floating place is (2, 2) to (598, 118) and the docked
    // one (6, 3) to (594, 114).
    grect docked = floating;
    docked.left += 4;
    docked.right -= 4;
    docked.top += 1;
    docked.bottom -= 1 + 3;
    grect place = isFloating() ? floating : docked;
    noticeArea = place;
    noticeArea.bottom = place.top;
    if (!noticeText.isEmpty()) {
        // With rows of 16 pixels the notice takes 16 + 2 * 2 = 20. In a bar lower than that it
        // stops at the bottom, and the log window gets no height rather than a negative one.
        noticeArea.bottom = std::min(place.bottom, place.top + window.lineHeight() + 2 * noticeMargin);
        place.top = noticeArea.bottom;
    }
    // Before the log window is created only noticeArea is brought up to date.
    if (window.exists())
        window.moveWindow(place, redraw);
}
