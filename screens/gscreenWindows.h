#pragma once
// How screens reach the windows that show them, without knowing any window class. The user
// interface implements the two interfaces below; model tests give them recording fakes.
//
// - gscreenWindow: the one window that shows a screen (a screen view in a document frame, or the
//   modal dialog of a screen that has no menu entry). It attaches itself with
//   gscreen::attachWindow and detaches with gscreen::detachWindow; every call on it comes on the
//   user-interface thread.
// - gscreenPresenter: opens a document window for a screen, or runs the modal dialog of one
//   (at once, or made first and run later: gscreenDialogRun).
//
// Worker threads never call a window: they post. A screen's changed areas go to its window's
// handle as msgRedrawAreas with a gchangedAreasPayload (areas in window coordinates relative to
// the screen's first corner, inclusive corners, normalised); the window redraws them. A post to a
// window that has gone frees the areas, which is all a late post needs.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/grectangle.h"
#include "base/gwindowMessages.h"
#include "platform/windowpost.h"

class gscreen;
class gwindowDefinition;

using gchangedAreasPayload = gpayload<std::vector<grectangle>>;

class gscreenWindow {
public:
    virtual ~gscreenWindow() = default;

    // Where changed areas are posted.
    virtual gwindowHandle handle() const = 0;
    // True for a screen view in a document frame (the modal dialog answers false).
    virtual bool isDocumentView() const = 0;
    // Brings the view forward, restoring its frame when it is minimised.
    virtual void activate() = 0;
    // Erases and repaints the area (window pixels, right and bottom excluded), or the whole
    // window with null.
    virtual void redraw(const grect* area) = 0;
    // Painting off while many child windows change, then on again.
    virtual void setRedraw(bool on) = 0;

    // The push button of a control, a child of this window at place (window pixels, right and
    // bottom excluded), shown or hidden. The handle lets the control have its button repainted
    // from any thread.
    virtual gwindowHandle createControlButton(gwindowDefinition& control, const grect& place, bool visible) = 0;
    virtual void showControlButton(gwindowDefinition& control, bool visible) = 0;
    virtual void destroyControlButtons() = 0;
};

// A screen's modal dialog made and attached to its screen, and not run yet.
class gscreenDialogRun {
public:
    virtual ~gscreenDialogRun() = default;
    // Runs the dialog until it closes (at once when it was closed meanwhile); the screen that
    // one of its SCREEN controls asked for, or null.
    virtual gscreen* run() = 0;
};

class gscreenPresenter {
public:
    virtual ~gscreenPresenter() = default;

    // A new document window for a screen that has none.
    virtual void openDocument(gscreen& screen) = 0;
    // Runs the screen's modal dialog until it closes; the screen that one of its SCREEN controls
    // asked for, or null.
    virtual gscreen* runModal(gscreen& screen) = 0;
    // The same in two steps, for a screen that may be taken away while its dialog shows (a
    // followed station's): the dialog is made and attached to the screen now, under the lock
    // that keeps the screen, so that whoever takes the screen away closes the dialog through
    // its window first; it runs once the lock is released. Null when none could be made. By
    // default the run is runModal's, made when it runs.
    virtual std::unique_ptr<gscreenDialogRun> prepareModal(gscreen& screen);

    // The presenter in force; null until the user interface installs one (then screens are
    // shown nowhere).
    static gscreenPresenter* current();
    // Installs a presenter (null: none); returns the previous one.
    static gscreenPresenter* install(gscreenPresenter* presenter);
};

// A screen's reference to its window. The window and the origin belong to the user-interface
// thread; the handle is what other threads post to.
class gwindowRef {
public:
    gscreenWindow* window = nullptr;
    // The window's scroll position when it attached; window pixels are screen coordinates less
    // the screen's first corner less this.
    int32_t originX = 0;
    int32_t originY = 0;
    std::atomic<gwindowHandle> handle{noWindow};

    // Erases and repaints the whole window; nothing without one.
    void redraw() const;
    // The same for an area given in window coordinates with inclusive corners.
    void redrawRect(const grectangle& area) const;
};

// The station's open sequence: every screen of the open station marked SHOW is brought before
// the user (gscreen::show). Returns how many were shown: the document screens now, the modal
// ones (IN_MENU NO) through the modal screens' runner when one is installed, else now too.
int32_t showStationScreens();
// Shows the modal screens of an opening, in order, when nothing waits for the opening to end:
// the console shows them once the command that opened the station is over, so that what asked
// for the station has its outcome while the operator still has the screen before them.
using gmodalScreensRunner = std::function<void(std::vector<gscreen*> screens)>;
// Installs the runner (empty: none); returns the previous one. User-interface thread.
gmodalScreensRunner installModalScreensRunner(gmodalScreensRunner runner);
// The station's close sequence: msgCloseScreenView is sent to the window of every screen of
// the open station. The windows are collected under stationLock and closed after it is
// released: a window's close runs on the user-interface thread, which may itself be waiting
// for that lock.
void closeScreenWindows();
