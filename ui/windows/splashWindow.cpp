/*
 * Puts a picture up during start-up and takes it down on a timer or a press. show makes the object
 * on the heap, OnCreate records it in shown and arms the press watcher and the timer, and hide
 * destroys the window, upon which PostNcDestroy undoes the shared settings and deletes the object.
 * hide and followOwner do nothing while shown is null.
 */
#include "ui/windows/splashWindow.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/folder.h"
#include "platform/messagebox.h"
#include "ui/qt/qtlayer.h"
#include "ui/qt/screens.h"
#include "resources/dibResources.h"
#include "ui/windows/mainFrame.h"

namespace {
bool splashEnabled = false;
CSplashWindow* shown = nullptr;

// Registers the window class on first use; later calls find it.
const char* registeredClass()
{
    if (!findWindowClass(CSplashWindow::windowClass)) {
        gwindowClassInfo info;
        info.name = CSplashWindow::windowClass;
        info.arrowCursor = true;
        registerWindowClass(info);
    }
    return CSplashWindow::windowClass;
}
}

void CSplashWindow::enable(bool on) { splashEnabled = on; }

bool CSplashWindow::isEnabled() { return splashEnabled; }

CSplashWindow* CSplashWindow::current() { return shown; }

std::string CSplashWindow::picturePath() { return consoleDataFolder() + "/" + pictureFile; }

void CSplashWindow::show(gwindow* parent)
{
    if (!splashEnabled || shown)
        return;
    auto* splash = new CSplashWindow;
    if (!splash->create(parent)) {
        delete splash;
        return;
    }
    splash->updateWindow();
}

bool CSplashWindow::create(gwindow* parent)
{
    if (!dib.loadFile(picturePath()) && !dib.loadResource(splashPictureId))
        return false;
    // Set before the window is made, because OnCreate centres over it.
    parentWindow = parent;
    return gwindow::create(registeredClass(), gstr(), wsPopup | wsVisible, {0, 0, dib.width(), dib.height()}, parent);
}

void CSplashWindow::centre()
{
    // Centred over the window it belongs to, or over the screen without one.
    grect over = parentWindow && parentWindow->exists() ? parentWindow->windowRect() : desktopScreens().front().workArea;
    const int32_t x = over.left + (over.width() - dib.width()) / 2;
    const int32_t y = over.top + (over.height() - dib.height()) / 2;
    moveWindow({x, y, x + dib.width(), y + dib.height()});
}

void CSplashWindow::followOwner()
{
    if (!shown)
        return;
    shown->centre();
    shown->raiseWindow();
}

int CSplashWindow::OnCreate()
{
    centre();
    shown = this;
    setMainWindowOwnsMessageBoxes(true);
    gqtLayer::watchPresses([] { hide(); });
    shownAt = getTickCount();
    setTimer(closeTimer, nextCheck());
    return 0;
}

uint32_t CSplashWindow::nextCheck() const
{
    // Unsigned subtraction stays right when the tick count wraps: from 4294967290 to 4 it gives
    // 10.
    const uint32_t elapsed = getTickCount() - shownAt;
    const uint32_t left = elapsed >= showTime ? 0 : showTime - elapsed;
    // With 4000 ms gone 6000 remain, cut to the clock's longest blind wait if that is shorter;
    // OnTimer then looks again and rearms. The floor of 1 avoids a zero delay once the time is up.
    return std::max<uint32_t>(1, std::min(left, gclock::current().longestBlindWait()));
}

void CSplashWindow::OnPaint(gdeviceContext& dc, const grect&)
{
    dc.bitBlt(0, 0, dib.width(), dib.height(), dib.bitmap(), 0, 0, grasterOp::copy);
}

void CSplashWindow::OnTimer(uint32_t timerId)
{
    if (timerId != closeTimer)
        return;
    if (getTickCount() - shownAt >= showTime)
        hide();
    else
        setTimer(closeTimer, nextCheck());
}

void CSplashWindow::hide()
{
    CSplashWindow* splash = shown;
    if (!splash)
        return;
    // Read now, since the object is gone after destroyWindow.
    gwindow* parent = splash->parentWindow;
    splash->destroyWindow(); // deletes the object
    if (parent && parent->exists()) {
        parent->updateWindow();
        if (auto* frame = dynamic_cast<CMainFrame*>(parent))
            frame->enablePalette();
    }
}

void CSplashWindow::PostNcDestroy()
{
    // A window that is not the recorded one leaves the shared settings alone.
    if (shown == this) {
        shown = nullptr;
        setMainWindowOwnsMessageBoxes(false);
        gqtLayer::watchPresses({});
    }
    delete this;
}
