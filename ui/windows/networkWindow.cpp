/*
 * Keeps at most one window listing the stations, reached through the file's openWindow pointer.
 * openInFrame() creates it, fits it to its list and moves it to the right edge; the toggle command
 * and the saved start-up setting both go through there. The pointer is cleared before the window
 * is destroyed, so it never leads to a window on its way out. Sizing goes from the wanted client
 * size through frameRectFor() to moveWindow().
 */
#include "ui/windows/networkWindow.h"

#include <algorithm>

#include "base/gregistryKey.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/screenView.h"

namespace {
constexpr int textTitle = 172; // "État de stations à distance"

CNetworkWindow* openWindow = nullptr;

gregistryKey generalSection() { return gregistryKey::profileSection(gstr("General")); }
}

CNetworkWindow* networkWindow() { return openWindow; }

int isNetworkWindowOpen() { return openWindow ? 1 : 0; }

CNetworkWindow::CNetworkWindow()
{
    onCommand(idAutoSize, [this] { autoSize(); });
    onUpdate(idAutoSize, [this](gcommandUi& ui) {
        // A minimised window can be fitted, since autoSize() restores it first; a maximised one
        // has the command disabled. In between, it is enabled while the client area differs from
        // the wanted size.
        if (isMinimized() || isMaximized()) {
            ui.enable(isMinimized());
            return;
        }
        const grect client = clientRect();
        const gsize wanted = wantedClientSize();
        ui.enable(client.width() != wanted.cx || client.height() != wanted.cy);
    });
}

int CNetworkWindow::OnCreate()
{
    if (CChildFrame::OnCreate() == -1)
        return -1;
    QWidget* area = clientWidget();
    if (!area)
        return -1;
    stations = new CStationListBox(area);
    stations->fillClientArea();
    stations->setPlace(clientRect());
    stations->show();
    stations->refill();
    stations->watchChangeCount(refreshPeriodMs);
    return 0;
}

void CNetworkWindow::OnSize(uint32_t type, int32_t cx, int32_t cy)
{
    CChildFrame::OnSize(type, cx, cy);
    // A size message may come before OnCreate() has made the list.
    if (stations)
        stations->setPlace({0, 0, cx, cy});
}

void CNetworkWindow::OnClose()
{
    openWindow = nullptr;
    CChildFrame::OnClose();
}

void CNetworkWindow::OnDestroy()
{
    if (openWindow == this)
        openWindow = nullptr;
    // The list's station references go now, while the client area still holds the list: the
    // window is told of its end before its widgets go.
    delete stations;
    stations = nullptr;
    CChildFrame::OnDestroy();
}

void CNetworkWindow::PostNcDestroy()
{
    // A window whose create() failed is deleted by openInFrame(), so it must not delete itself
    // here as well.
    if (ownsItself)
        delete this;
}

gsize CNetworkWindow::wantedClientSize() const
{
    if (!stations)
        return {0, 0};
    // Never so narrow that the title shows cut: the operator reads it to know the window; never
    // so low that it looks like a title bar alone.
    const int32_t border = windowRect().width() - clientRect().width();
    // The border is taken off because titleWidth() is compared as a frame width: a list extent of
    // 180, a title of 260 and borders of 16 give 244. Two lines of 16 pixels give 32, so the least
    // height of 4 * 16 = 64 wins.
    return {std::max(stations->horizontalExtent(), titleWidth() - border),
            std::max(stations->getTotalHeight(), leastLines * stations->itemHeight())};
}

grect CNetworkWindow::frameRectFor(gsize client) const
{
    // What the frame adds around its client area stays as it is.
    const grect outer = windowRect();
    const grect inner = clientRect();
    // With a frame 316 wide around a client area of 300, a client width of 244 gives a frame of
    // 244 + 316 - 300 = 260.
    return {outer.left, outer.top, outer.left + client.cx + outer.width() - inner.width(),
            outer.top + client.cy + outer.height() - inner.height()};
}

void CNetworkWindow::autoSize()
{
    // Restored first, because the frame's measures in a minimised or maximised state would not fit
    // the normal window.
    if (isMinimized() || isMaximized())
        sysCommand(scRestore);
    moveWindow(frameRectFor(wantedClientSize()));
}

void CNetworkWindow::openInFrame(bool activate)
{
    CMainFrame* frame = CMainFrame::getMainFrame();
    if (!frame || !frame->mdiClient())
        return;
    // Asked before the new window exists, since creating it may change which one is active.
    gmdiChildWnd* inFront = frame->MDIGetActive();
    auto* window = new CNetworkWindow;
    if (!window->create(*frame, gstr::loaded(textTitle), wsChild | wsOverlappedWindow | fwsAddToTitle)) {
        delete window;
        return;
    }
    // From here destroying the window also frees it, so no caller deletes it.
    window->ownsItself = true;
    openWindow = window;
    if (!window->isMaximized()) {
        // Shown first: the frame's borders are known only once it shows.
        window->showWindow(swShow);
        const grect fitted = window->frameRectFor(window->wantedClientSize());
        // In an area 1000 wide a frame of 260 starts at 740; a frame wider than the area starts at
        // 0, so its left edge stays visible.
        const int32_t left = std::max(0, frame->mdiClient()->clientRect().width() - fitted.width());
        window->moveWindow({left, 0, left + fitted.width(), fitted.height()});
    }
    if (activate || !inFront)
        window->MDIActivate();
    else
        frame->MDIActivate(*inFront);
}

void toggleNetworkWindow()
{
    if (openWindow) {
        // The pointer is kept aside and cleared first, so the window already counts as closed
        // while it is being destroyed.
        CNetworkWindow* closing = openWindow;
        openWindow = nullptr;
        closing->destroyWindow();
        return;
    }
    CNetworkWindow::openInFrame(true);
}

void openNetworkWindowAtStart()
{
    if (generalSection().readInt(gstr("ShowNetwork"), 0) != 0 && !openWindow)
        CNetworkWindow::openInFrame(false);
}

void saveNetworkWindowSetting()
{
    // Written before the window closes; afterwards the value would always be 0.
    generalSection().writeInt(gstr("ShowNetwork"), isNetworkWindowOpen());
    if (CNetworkWindow* closing = openWindow) {
        openWindow = nullptr;
        closing->destroyWindow();
    }
}

void refreshNetworkWindow()
{
    if (openWindow && openWindow->list())
        openWindow->list()->refill();
}

void bindNetworkWindowCommands(gcommandTarget& frame)
{
    frame.onCommand(idNetworkWindowCommand, [] { toggleNetworkWindow(); });
    frame.onUpdate(idNetworkWindowCommand, [](gcommandUi& ui) {
        ui.enable(true);
        ui.setCheck(isNetworkWindowOpen());
    });
}
