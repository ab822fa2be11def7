/*
 * Gives an MDI frame dock bars along its sides and floating frames for bars that leave them.
 * Docking resolves the target from an id, a pointer or the bar's own styles and leaves the placing
 * to that dock bar, while floating docks the bar inside a new mini frame. EnableDocking must come
 * first, because a docking request that finds no dock bar does nothing. A layout also paints what
 * the dock bars hold back and drops floating frames whose windows are gone.
 */
#include "ui/docking/dkMDIFrameWnd.h"

#include <algorithm>
#include <string>

#include "resources/stringtable.h"
#include "ui/docking/dkControlBar.h"
#include "ui/docking/dkDockBar.h"
#include "ui/docking/dkDrawMetrics.h"
#include "ui/docking/dkMiniDockFrameWnd.h"

namespace {
struct side {
    uint32_t id;
    uint32_t style;
};
// The sides in the order they are made and searched.
const side sides[] = {
    {idwDockBarTop, cbrsAlignTop | cbrsBorderBottom},
    {idwDockBarBottom, cbrsAlignBottom | cbrsBorderTop},
    {idwDockBarLeft, cbrsAlignLeft | cbrsBorderRight},
    {idwDockBarRight, cbrsAlignRight | cbrsBorderLeft},
};
constexpr uint32_t dkFixedKind = 0x04; // library style: a bar whose floating frame has no sizing border
}

DKMDIFrameWnd::DKMDIFrameWnd() = default;

DKMDIFrameWnd::~DKMDIFrameWnd()
{
    // The floating frames go first: they hold bars that may point back at the dock bars.
    floatingFrames.clear();
}

void DKMDIFrameWnd::EnableDocking(uint32_t dockStyle)
{
    for (const side& s : sides) {
        // A side that already has its dock bar is skipped, so a later call can add sides without
        // doubling any.
        if (!(dockStyle & s.style & cbrsAlignAny) || controlBar(s.id))
            continue;
        auto dock = std::make_unique<DKDockBar>(false);
        if (!dock->Create(this, s.style | wsChild | wsVisible | 0x06000000, s.id))
            throw gresourceException("the dock bar of a side of the frame could not be made");
        dockBars.push_back(std::move(dock));
    }
}

// Null both for an unknown id and for a bar that is not a dock bar.
gdockBar* DKMDIFrameWnd::dockBarOf(uint32_t id) const { return dynamic_cast<gdockBar*>(controlBar(id)); }

void DKMDIFrameWnd::DockControlBar(gcontrolBar* bar, uint32_t dockBarId, const grect* dropRect)
{
    // Id 0, like an id that finds no dock bar, leaves the choice of side to the bar's styles.
    DockControlBar(bar, dockBarId ? dockBarOf(dockBarId) : nullptr, dropRect);
}

namespace {
// The dock bar of the bar's side, among the sides the bar may dock on. A style that names no
// side, or several, docks on the first side (in the order of the sides) that the bar may dock
// on and the frame has.
gdockBar* sideOf(const DKMDIFrameWnd& frame, gcontrolBar* bar)
{
    uint32_t align = bar->barStyle() & cbrsAlignAny;
    uint32_t allowed = bar->dockStyle() & cbrsAlignAny;
    if (!allowed)
        allowed = cbrsAlignAny; // docked by the program alone: its style decides
    // A single side that is allowed settles it, even when the frame has no dock bar there and the
    // result is null. A bar styled top but allowed only left and right fails here and gets the
    // left dock bar below, if there is one.
    for (const side& s : sides)
        if ((s.style & cbrsAlignAny) == align && (s.style & allowed))
            return frame.dockBarOf(s.id);
    for (const side& s : sides)
        if (s.style & allowed)
            if (gdockBar* dock = frame.dockBarOf(s.id))
                return dock;
    return nullptr;
}
}

void DKMDIFrameWnd::remember(gcontrolBar* bar)
{
    if (!bar || bar->isDockBar())
        return;
    // One entry per bar: a known bar only has its handle brought up to date.
    for (auto& known : knownBars)
        if (known.first == bar) {
            known.second = bar->handle();
            return;
        }
    knownBars.emplace_back(bar, bar->handle());
}

void DKMDIFrameWnd::DockControlBar(gcontrolBar* bar, gdockBar* dockBar, const grect* dropRect)
{
    if (!bar)
        return;
    remember(bar);
    if (!dockBar)
        dockBar = sideOf(*this, bar);
    auto* dk = dynamic_cast<DKDockBar*>(dockBar);
    if (!dk)
        return; // this frame's dock bars are all the library's
    // dropRect arrives in screen coordinates, but the dock bar finds row and place in its own
    // client coordinates.
    grect local;
    if (dropRect)
        local = screenToClient(*dk, *dropRect);
    dk->DockControlBar(bar, dropRect ? &local : nullptr);
}

void DKMDIFrameWnd::ReDockControlBar(gcontrolBar* bar, gdockBar* dockBar, const grect* dropRect)
{
    if (!bar)
        return;
    if (!dockBar)
        dockBar = sideOf(*this, bar);
    auto* dk = dynamic_cast<DKDockBar*>(dockBar);
    if (!dk)
        return;
    grect local;
    if (dropRect)
        local = screenToClient(*dk, *dropRect);
    dk->ReDockControlBar(bar, dropRect ? &local : nullptr);
}

void DKMDIFrameWnd::reapFloatingFrames()
{
    // The list owns the frames, so erasing an entry also deletes the frame object.
    std::erase_if(floatingFrames, [](const std::unique_ptr<DKMiniDockFrameWnd>& f) { return !f->exists(); });
}

void DKMDIFrameWnd::FloatControlBar(gcontrolBar* bar, gpoint at, uint32_t style)
{
    if (!bar)
        return;
    remember(bar);
    gdockBar* now = bar->dockBar();
    // A bar alone in a floating frame that shares a side with the requested style takes that frame
    // along. If another bar is docked there too, the count is 2 and the bar gets a new frame.
    if (now && now->isFloatingKind() && now->dockedCount() == 1 && (now->barStyle() & style & cbrsAlignAny)) {
        if (auto* mini = dynamic_cast<DKMiniDockFrameWnd*>(now->parentFrame())) {
            mini->FitAndMove(at.x, at.y, true);
            mini->redrawNow();
            return;
        }
    }
    if (bar->barStyle() & cbrsSizeDynamic) {
        // Dynamic bars always float lying across.
        style |= cbrsSizeDynamic;
        if (style & (cbrsAlignLeft | cbrsAlignRight))
            style = (style & ~cbrsAlignAny) | cbrsAlignTop;
    }
    reapFloatingFrames();
    auto mini = std::make_unique<DKMiniDockFrameWnd>();
    if (!mini->Create(this, style))
        throw gresourceException("a floating frame could not be made");
    // Taken before the move empties mini; the object stays where it is even when the list grows.
    DKMiniDockFrameWnd& frame = *mini;
    floatingFrames.push_back(std::move(mini));
    // The bar goes in and the border is chosen before the fitting, since both affect the frame's
    // size. Showing comes after, so the frame appears in its final place.
    frame.dockBar().DockControlBar(bar);
    if (auto* dk = dynamic_cast<DKControlBar*>(bar); dk && !(dk->libraryStyle() & dkFixedKind))
        frame.modifyStyle(mfs4ThickFrame, wsThickFrame | mfsThickFrame);
    frame.FitAndMove(at.x, at.y, true);
    frame.showWindow(swShowNoActivate);
    frame.redrawNow();
}

void DKMDIFrameWnd::ShowControlBar(gcontrolBar* bar, bool show, bool delay)
{
    if (!bar)
        return;
    gframeWindow* frame = bar->parentFrame();
    if (delay) {
        // Only the wish is recorded here; the frame is marked for a later layout.
        bar->delayShow(show);
        if (frame)
            frame->delayRecalcLayout(true);
    } else {
        bar->showWindow(show ? swShowNoActivate : swHide);
        bar->delayShow(show);
        // Hiding a floating bar needs no layout here, as its mini frame is handled below.
        if (frame && (show || !bar->isFloating()))
            frame->RecalcLayout(false);
    }
    gdockBar* dock = bar->dockBar();
    if (bar->isFloating()) {
        // Counts the bars visible after the change. Hiding one of two at once gives 1 with show
        // false, so the mini frame stays and is only laid out again; hiding the last gives 0 and
        // hides the frame too.
        int n = dock ? dock->dockedVisibleCount() : (show ? 1 : 0);
        if (auto* mini = dynamic_cast<DKMiniDockFrameWnd*>(frame)) {
            if (n == 1 && show) {
                if (delay)
                    mini->pendingShow = swShowNoActivate;
                else
                    mini->showWindow(swShowNoActivate);
            } else if (n == 0) {
                if (delay)
                    mini->pendingShow = swHide;
                else
                    mini->showWindow(swHide);
            } else if (!delay) {
                mini->RecalcLayout(false);
            }
        }
    }
    if (auto* dk = dynamic_cast<DKDockBar*>(dock))
        dk->OnBarVisibilityChanged(bar);
}

void DKMDIFrameWnd::RecalcLayout(bool notify)
{
    gframeWindow::RecalcLayout(notify);
    // freeArea still holds the previous layout's result, as it is renewed only further down. When
    // it is empty the whole frame is redrawn, otherwise just the bars on the dock bars' repaint
    // lists.
    if (freeArea.isEmpty()) {
        redrawNow();
    } else {
        for (auto& dock : dockBars)
            if (dock->exists())
                dock->FlushRepaints();
    }
    grect left;
    repositionBars(true, &left);
    freeArea = left;
    reapFloatingFrames();
}

void DKMDIFrameWnd::SetMessageString(uint32_t stringId)
{
    const char* text = stringTableText(static_cast<int>(stringId));
    std::string s = text ? text : "";
    // Only the text before the first newline is shown: "Open a file\nOpen" gives "Open a file".
    // Without a newline the whole text is taken, and a missing string gives an empty message.
    SetMessageText(gstr(s.substr(0, s.find('\n')).c_str()));
}

void DKMDIFrameWnd::SetMessageText(const gstr& text)
{
    if (messageLine)
        messageLine->setMessageText(text);
}

int DKMDIFrameWnd::floatingFrameCount() const
{
    int n = 0;
    // Frames whose window is gone can stay in the list until the next reaping, so the list's size
    // would count too many.
    for (const auto& f : floatingFrames)
        n += f->exists() ? 1 : 0;
    return n;
}

void DKMDIFrameWnd::hideFloatingFrames()
{
    for (auto& f : floatingFrames)
        if (f->exists())
            f->showWindow(swHide);
}

void DKMDIFrameWnd::OnSysColorChange()
{
    // Renewed before the base class handles the change, so that whatever it repaints finds the new
    // colours.
    dkMetrics().refreshColours();
    gmdiFrameWindow::OnSysColorChange();
}
