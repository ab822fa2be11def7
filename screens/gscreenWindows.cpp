/*
 * Shows the open station's screens and, at its end, closes their windows. Both walk the screen
 * table into a list first and act on that list afterwards. Modal screens go to the installed
 * runner as one batch, in table order.
 */
#include "screens/gscreenWindows.h"

#include <utility>
#include <vector>

#include "base/jhash.h"
#include "definition/gstationLock.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"

namespace {
gmodalScreensRunner& modalRunner()
{
    // Made at the first call, so a runner can be installed however early that happens.
    static gmodalScreensRunner runner;
    return runner;
}
}

gmodalScreensRunner installModalScreensRunner(gmodalScreensRunner runner)
{
    return std::exchange(modalRunner(), std::move(runner));
}

int32_t showStationScreens()
{
    std::vector<gscreen*> shown;
    jhashIterator it(screenTable);
    gobject* element = nullptr;
    while (it.get(element)) {
        gscreen* screen = jhashTypedTable<gscreen>::elementOf(element);
        if (screen->showAtOpen == gyesNo::yes)
            shown.push_back(screen);
    }
    // Showing runs windows, which may look at the table again: the list is taken first.
    std::vector<gscreen*> modal;
    for (gscreen* screen : shown) {
        // With menu screens A and C around a modal B, a runner gets B after A and C have shown;
        // without one the order is A, B, C.
        if (screen->inMenu == gyesNo::no && modalRunner())
            modal.push_back(screen);
        else
            screen->show();
    }
    if (!modal.empty())
        modalRunner()(std::move(modal));
    // Includes modal screens handed to the runner, even if it shows them later.
    return static_cast<int32_t>(shown.size());
}

void closeScreenWindows()
{
    std::vector<gwindowHandle> windows;
    {
        gmutexLock lock(stationLock);
        jhashIterator it(screenTable);
        gobject* element = nullptr;
        while (it.get(element))
            if (gwindowHandle h = jhashTypedTable<gscreen>::elementOf(element)->window.handle.load(); h != noWindow)
                windows.push_back(h);
    }
    for (gwindowHandle h : windows)
        sendWindowMessage(h, msgCloseScreenView);
}
