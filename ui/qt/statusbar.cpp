/*
 * Keeps a list of panes and paints them itself in the bar's client area. setIndicators builds the
 * list from string ids; after that an idle task runs updatePanes, which asks for the state of each
 * pane with a nonzero id and passes it on to setPaneStyle and setPaneText. Those skip the redraw
 * when nothing differs, so an idle pass without news repaints nothing. DoPaint takes its
 * rectangles from itemRect, which works them out afresh from the pane widths and the bar's size at
 * each call.
 */
#include "ui/qt/statusbar.h"

#include <QFontMetrics>

#include <algorithm>

#include "ui/qt/qtext.h"
#include "ui/qt/qtlayer.h"
#include "resources/stringtable.h"

namespace {
// Pane geometry: a sunken edge and a pixel of air on each side of a pane's text, a gap between
// panes and a margin around them.
constexpr int32_t paneBorder = 2;
constexpr int32_t paneGap = 2;
constexpr int32_t marginX = 2;
constexpr int32_t marginTop = 2;
constexpr int32_t marginBottom = 1;
}

// The task captures this, so the destructor has to remove it by the number kept in idleTask. It
// may run before create, which is why updatePanes first checks that the window exists.
gstatusBar::gstatusBar() : idleTask(gqtLayer::addIdleTask([this] { updatePanes(); })) {}

gstatusBar::~gstatusBar() { gqtLayer::removeIdleTask(idleTask); }

bool gstatusBar::create(gwindow* parent, uint32_t style, uint32_t id) { return createBar(parent, gstr(""), style, {}, id); }

bool gstatusBar::setIndicators(const uint32_t* ids, int count)
{
    std::vector<pane> made;
    bool ok = true;
    bool stretched = false;
    for (int i = 0; i < count; ++i) {
        pane p;
        p.id = ids[i];
        if (p.id == 0) {
            // Only the first id 0 stretches. A later 0 becomes a bordered pane without text and of
            // width 0.
            if (!stretched) {
                p.style = sbpsNoBorders | sbpsStretch;
                stretched = true;
            }
        } else if (const char* text = stringTableText(static_cast<int>(p.id))) {
            p.text = text;
            p.width = textWidth(p.text);
        } else {
            // The pane is still added, empty and of width 0, so that pane indexes keep matching
            // the positions in ids.
            ok = false;
        }
        made.push_back(std::move(p));
    }
    panes = std::move(made);
    redrawBar();
    return ok;
}

int gstatusBar::commandToIndex(uint32_t id) const
{
    for (size_t i = 0; i < panes.size(); ++i)
        if (panes[i].id == id)
            return static_cast<int>(i);
    return -1;
}

uint32_t gstatusBar::itemId(int index) const
{
    return index >= 0 && index < paneCount() ? panes[static_cast<size_t>(index)].id : 0;
}

void gstatusBar::setPaneInfo(int index, uint32_t id, uint32_t style, int32_t width)
{
    if (index < 0 || index >= paneCount())
        return;
    pane& p = panes[static_cast<size_t>(index)];
    if (p.id == id && p.style == style && p.width == width)
        return;
    p.id = id;
    p.style = style;
    p.width = std::max(0, width);
    redrawBar();
}

void gstatusBar::getPaneInfo(int index, uint32_t& id, uint32_t& style, int32_t& width) const
{
    id = itemId(index);
    style = paneStyle(index);
    width = paneWidth(index);
}

uint32_t gstatusBar::paneStyle(int index) const
{
    return index >= 0 && index < paneCount() ? panes[static_cast<size_t>(index)].style : 0;
}

// Hands the pane's own id and width back, so only the style changes. With an index out of range
// the getters give 0 and setPaneInfo does nothing.
void gstatusBar::setPaneStyle(int index, uint32_t style) { setPaneInfo(index, itemId(index), style, paneWidth(index)); }

int32_t gstatusBar::paneWidth(int index) const
{
    return index >= 0 && index < paneCount() ? panes[static_cast<size_t>(index)].width : 0;
}

bool gstatusBar::setPaneText(int index, const gstr& text, bool update)
{
    if (index < 0 || index >= paneCount())
        return false;
    pane& p = panes[static_cast<size_t>(index)];
    if (p.text == text)
        return true;
    // The width stays as it was: a longer text does not widen its pane.
    p.text = text;
    if (update)
        redrawBar();
    return true;
}

gstr gstatusBar::paneText(int index) const
{
    return index >= 0 && index < paneCount() ? panes[static_cast<size_t>(index)].text : gstr();
}

bool gstatusBar::paneShowsText(int index) const
{
    return index >= 0 && index < paneCount() && !(paneStyle(index) & sbpsDisabled);
}

int32_t gstatusBar::textWidth(const gstr& text) const
{
    return QFontMetrics(gqtLayer::defaultGuiFont()).horizontalAdvance(toQString(text));
}

grect gstatusBar::itemRect(int index) const
{
    if (index < 0 || index >= paneCount())
        return {};
    grect client = clientRect();
    // The first pass adds up all that does not stretch. With a client width of 200 and panes of
    // stretch, 30 and 40, fixed is 34 + 44 + two gaps of 2 = 82, and extra is 200 - 4 - 82 = 114.
    // The panes then span 2 to 116, 118 to 152 and 154 to 198.
    int32_t fixed = 0;
    int stretching = -1;
    for (int i = 0; i < paneCount(); ++i) {
        if (i > 0)
            fixed += paneGap;
        // A second pane with the stretch style counts with its own width, like a fixed one.
        if (panes[static_cast<size_t>(i)].style & sbpsStretch && stretching < 0)
            stretching = i;
        else
            fixed += panes[static_cast<size_t>(i)].width + 2 * paneBorder;
    }
    // In a bar too narrow for the fixed panes the stretching one shrinks to 0 and the last ones
    // run past the right edge.
    int32_t extra = std::max(0, client.width() - 2 * marginX - fixed);
    int32_t x = marginX;
    // The loop needs no end condition, since index was checked above and the return is reached at
    // it.
    for (int i = 0;; ++i) {
        const pane& p = panes[static_cast<size_t>(i)];
        int32_t w = i == stretching ? extra : p.width + 2 * paneBorder;
        if (i == index)
            return {x, client.top + marginTop, x + w, client.bottom - marginBottom};
        x += w + paneGap;
    }
}

void gstatusBar::updatePanes()
{
    if (!exists())
        return;
    for (int i = 0; i < paneCount(); ++i) {
        uint32_t id = panes[static_cast<size_t>(i)].id;
        if (id == 0)
            continue;
        gcommandUi ui = queryCommand(id);
        uint32_t style = panes[static_cast<size_t>(i)].style;
        // Only the disabled bit follows the command; the other style bits are kept.
        uint32_t wanted = ui.enabled ? (style & ~sbpsDisabled) : (style | sbpsDisabled);
        if (wanted != style)
            setPaneStyle(i, wanted);
        if (ui.hasText)
            setPaneText(i, ui.text);
    }
}

gsize gstatusBar::CalcFixedLayout(bool, bool)
{
    QFontMetrics m(gqtLayer::defaultGuiFont());
    // A font 16 pixels high gives 16 + 4 + 2 + 1 + 2 = 25, of which itemRect leaves 22 to a pane.
    return {32767, m.height() + 2 * paneBorder + marginTop + marginBottom + 2};
}

void gstatusBar::DoPaint(gdeviceContext& dc)
{
    const gfontObject* old = dc.selectFont(defaultGuiFont());
    dc.setBackgroundMode(gbackgroundMode::transparent);
    dc.setTextColour(dc.systemColour(gsystemColour::buttonText));
    for (int i = 0; i < paneCount(); ++i) {
        const pane& p = panes[static_cast<size_t>(i)];
        grect r = itemRect(i);
        // The edge comes before the test for disabled, so a disabled pane keeps its frame and
        // loses only its text.
        if (!(p.style & sbpsNoBorders))
            dc.drawEdge(r, (p.style & sbpsPopout) ? bdrRaisedOuter : bdrSunkenOuter, bfRect);
        if (p.style & sbpsDisabled)
            continue;
        grect text = r;
        text.inflate(-paneBorder, 0);
        dc.drawText(p.text.c_str(), p.text.length, text, dtLeft | dtVCenter | dtSingleLine | dtNoPrefix);
    }
    dc.selectFont(old);
}

void gstatusBar::OnSize(uint32_t type, int32_t cx, int32_t cy)
{
    gcontrolBar::OnSize(type, cx, cy);
    // The message pane's width follows the bar's.
    redrawBar();
}
