#pragma once
// The document of one screen window: which screen the window shows and whose station that
// screen belongs to, the window's title, and the commands that act on the screen (F4, change
// of screen, the operator's per-register actions of the context menu). The document template
// screenDocumentTemplate makes each document with its CChildFrame and CScreenView, and is the
// user interface's gscreenPresenter: screens shown with gscreen::show open here.
//
// A document lives exactly as long as its frame: closing the document closes the frame, and a
// frame closed by the user closes its document; either way the screen is detached first, so it
// never names a window that is going away. Everything runs on the user-interface thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/gstr.h"
#include "network/gremoteStationRef.h"
#include "ui/qt/window.h"
#include "screens/gscreenWindows.h"

class CChildFrame;
class CScreenView;
class gmdiFrameWindow;
class gscreen;

// Commands of the document.
constexpr uint32_t idAcknowledgeAlarms = 32771; // F4
constexpr uint32_t idChangeScreen = 57654;      // sent by the screen selector
// Per-register commands: base + slot (0 to 9) of the screen's capability list.
constexpr uint32_t idCalibrateFirst = 32824;
constexpr uint32_t idSetLimitsFirst = 32834;
constexpr uint32_t idSetDelayFirst = 32844;
constexpr uint32_t idMaskFirst = 32854;
constexpr uint32_t idUnmaskFirst = 32864;
constexpr uint32_t idConfigureFirst = 32874;
constexpr uint32_t registerSlotCount = 10;

// The per-register commands of a screen's context menu, bound on the target for the screen that
// screenOf gives when the command comes (the register is taken from its capability list then).
// Each is enabled by the station's capability flag and the signed-on user's level for it.
void bindRegisterCommands(gcommandTarget& target, std::function<gscreen*()> screenOf);
bool registerCommandAllowed(uint32_t id);

class CScreenDoc : public gcommandTarget {
public:
    CScreenDoc();
    ~CScreenDoc() override;

    // The screen becomes the document's: its station referred to, the title "title" (or name),
    // "station - title" for a linked computer's screen.
    void setScreen(gscreen& screen);
    gscreen* screen() const { return shown; }
    const gstr& title() const { return docTitle; }
    CChildFrame* frame() const { return frameWindow; }
    CScreenView* view() const { return viewWindow.get(); }

    // Detaches the screen, then closes the frame (the document goes with it).
    void closeDocument();
    // Command 57654 with the screen the selector chose: a screen that has a window brings
    // that window forward; another one replaces this document's screen.
    void changeScreen(gscreen* chosen);

    // Whether the signed-on user may run the command on this document's screen now: the
    // station's capability flags and the action levels (F4: the screen's own record and
    // whether it has alarms to acknowledge). Commands whose dialog the console lacks are
    // still disabled on the menu.
    bool mayRun(uint32_t id) const;

    // The frame's window is gone (closed by the user or by closeDocument): the screen is
    // detached and the document leaves the template.
    void frameGone();

private:
    friend class CScreenDocTemplate;
    void bindCommands();

    gscreen* shown = nullptr;
    gremoteStationRef station;
    gstr docTitle;
    CChildFrame* frameWindow = nullptr; // owns itself; gone with its window
    std::unique_ptr<CScreenView> viewWindow;
};

class CScreenDocTemplate : public gscreenPresenter {
public:
    CScreenDocTemplate();
    ~CScreenDocTemplate() override;

    // The frame whose document area holds the windows (null: none, nothing opens).
    void setMainFrame(gmdiFrameWindow* frame);
    gmdiFrameWindow* getMainFrame() const { return mainFrame; }

    // A document, frame and view for the screen; null when the windows cannot be made.
    CScreenDoc* openDocumentFile(gscreen& screen);
    // The open documents, oldest first.
    std::vector<CScreenDoc*> documents() const;
    void closeAllDocuments();

    void openDocument(gscreen& screen) override;
    // Runs the screen's dialog (CScreenDialog); the screen its F2 chose, or null.
    gscreen* runModal(gscreen& screen) override;
    std::unique_ptr<gscreenDialogRun> prepareModal(gscreen& screen) override;

private:
    friend class CScreenDoc;
    void removeDocument(CScreenDoc& doc);

    gmdiFrameWindow* mainFrame = nullptr;
    std::vector<std::unique_ptr<CScreenDoc>> docs;
    // Documents whose frame closed while one of their windows' handlers ran; freed later.
    std::vector<std::unique_ptr<CScreenDoc>> closed;
    int sweepTask = 0;
};

extern CScreenDocTemplate screenDocumentTemplate;

// The document of the frame's active window when that window shows a screen, else null.
CScreenDoc* activeScreenDocument(const gmdiFrameWindow& frame);

// F4 while no screen window is in front (the network window, the log bar): the screens that
// show an alarm, of the open station and of every followed station whose link is up and whose
// alarms wait, each acknowledged as its own F4 would (a followed station's at that station, by
// the user signed on there from here). Enabled while one of those stations' users may
// acknowledge; when only the level is missing, enabled with the refusal of the first station
// that lacks it, which offers to sign on there.
void updateAcknowledgeWithoutScreen(gcommandUi& ui);
void acknowledgeWithoutScreen();
