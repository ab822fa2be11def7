#pragma once
// The console's main window: a workbook frame with the status bar, the tool bar and the log
// bar, whose document windows show station screens. It keeps its placement and its bars' state
// in the application profile, opens a station file dropped on it, and asks before it closes
// while a station is open. Worker threads post to it through postToMainWindow
// (network/gmainWindowMessages.h), and read it only through getMainFrame while holding
// gmainWindowLock; shutDown takes the frame away from them first, then saves the window's state in a fixed order (shutDownSteps).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "base/gstr.h"
#include "base/gwindowMessages.h"
#include "network/gmainWindowMessages.h"
#include "network/gsessionTimer.h"
#include "network/gsignOn.h"
#include "ui/qt/session.h"
#include "ui/qt/statusbar.h"
#include "ui/docking/dkDDIWorkbook.h"
#include "ui/windows/logBar.h"
#include "ui/windows/mainToolBar.h"

// Held while a thread reads CMainFrame::getMainFrame and posts to it.
extern std::mutex gmainWindowLock;

// The frame's window class and resource number (menu, title string).
constexpr char mainFrameClass[] = "M.O.R.V.I.K.";
constexpr uint32_t idrMainFrame = 128;

// Status bar panes.
constexpr uint32_t idIndicatorAlarm = 104;
constexpr uint32_t idIndicatorUser = 127;
constexpr uint32_t idIndicatorDate = 101;
constexpr uint32_t idIndicatorTime = 102;
constexpr uint32_t idClockTimer = timerFrameClock;
// The automatic sign-off; its expiry goes to sessionTimerProc alone.
constexpr uint32_t idSessionTimer = timerFrameSession;

// Commands of the frame.
constexpr uint32_t idOpenStation = 32790;
constexpr uint32_t idCloseStation = 32791;
// Écran suivant and Écran précédent (Page Down, Page Up).
constexpr uint32_t idNextScreen = 57682;
constexpr uint32_t idPreviousScreen = 57683;
// Alarme suivante (F2).
constexpr uint32_t idNextAlarm = 32885;
constexpr uint32_t idCalibrate = 32803;
constexpr uint32_t idRecentStationFirst = 57616;
constexpr uint32_t idRecentStationLast = 57631;
constexpr uint32_t idViewLogWindow = 32773;
constexpr uint32_t idPreferences = 32802;
constexpr uint32_t idPerformance = 32908;
constexpr uint32_t idImageLibrary = 32889;
constexpr uint32_t idAppAbout = 57664;

// The profile section of the bar state.
extern const char barStateSection[];

// What the application's station commands do for the frame. A missing one does nothing and
// leaves its command disabled.
struct CStationCommands {
    // Command 32790 "Ouvrir station...": the chooser, then the opening.
    std::function<void()> openStation;
    // Command 32791 "Fermer station" (enabled while a station is open).
    std::function<void()> closeStation;
    // Commands 57616 + index: the recent station of that index; recentStationCount says how
    // many there are, recentStationPath what the menu shows for each.
    std::function<void(int index)> openRecentStation;
    std::function<int()> recentStationCount;
    std::function<gstr(int index)> recentStationPath;
    // A station file dropped on the frame: 0 opened, -1 the operator kept the open station,
    // -2 not opened.
    std::function<int(const gstr& path)> openStationFile;
    // The close question (quit: its wording that also quits the program) and, after OK, the
    // close: 1 closed, 0 the station stays open.
    std::function<int(int quit)> confirmAndCloseStation;
    // The close question alone: true for OK.
    std::function<bool(int quit)> askToCloseStation;
    // Closes the open station without a question (the desktop session ends).
    std::function<void()> closeStationUnasked;
};

class CStationSignOnDialog;

class CMainFrame : public DKDDIWorkbook,
                   private DKMessageLine,
                   private gsessionWatch,
                   private gsessionTimerHost,
                   private gsignOnWindows {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Makes the window (hidden) with its bars, restores the bar state and registers the frame.
    // False when something could not be made; the frame is then not registered.
    bool LoadFrame();
    // Places and shows the window as it was left ("General": "MaximizeApp", "MaximizeDoc",
    // "PosX", "PosY", "SizeX", "SizeY"), scaled when the screen's size changed since and
    // fitted onto the screens present now.
    void restorePlacement();
    void savePlacement();
    // The title: the station file's name and " - " while a station is open, then
    // "M.O.R.V.I.K.", then " - " and the active document's title when the flag is set and a
    // document window that is not maximised is active.
    // Once the events of the moment are handled: the built-in administrator's first password
    // is asked for while it still has its default one (the start-up picture goes first).
    void offerAdministratorPasswordSoon();
    void updateTitle(bool addDocumentTitle = true);
    void OnUpdateFrameTitle(bool addDocumentTitle) override;
    // The splash window closed: the palette takes effect.
    void enablePalette();
    bool paletteEnabled() const { return paletteOn; }

    // Takes the frame away from the worker threads, then saves the window's state; the steps
    // of the services that exist run in the order of shutDownSteps.
    void shutDown();
    struct shutDownStep {
        const char* name;
        void (*run)(CMainFrame&);
    };
    static std::span<const shutDownStep> shutDownSteps();

    // The registered main frame, null before LoadFrame ends and from the start of shutDown.
    static CMainFrame* getMainFrame();

    void setStationCommands(CStationCommands commands);

    CLogBar& logBar() { return logBarWindow; }
    CLogWindow& logWindow() { return logBarWindow.logWindow(); }
    gstatusBar& statusBar() { return statusBarWindow; }
    CMainToolBar& toolBar() { return toolBarWindow; }
    int datePane() const { return datePaneIndex; }

    // The station sign-on dialog that waits for a linked computer's answer (WM_USER+15), or
    // null; the dialog sets it and clears it on every way out of its wait.
    CStationSignOnDialog* waitingSignOnDialog = nullptr;
    int timePane() const { return timePaneIndex; }

    // Document windows open maximised ("MaximizeDoc"); the child frames keep it up to date.
    int32_t maximizeChildren = 0;
    // How much larger than the screen a maximised window may be ("VirtualScreenX",
    // "VirtualScreenY" of the profile's root less the screen's size).
    gsize virtualScreenExcess;

    bool PreCreateWindow(gcreateParams& params) override;
    int OnCreate() override;
    // With a station open, asks the close question first; Cancel keeps everything. A close
    // asked for while the question is up is not asked again.
    void OnClose() override;
    void OnDropFiles(const std::vector<gstr>& paths) override;
    // Maximised, the window is larger than the screen by the virtual screen excess.
    void OnGetMinMaxInfo(gminMaxInfo& info) override;
    void OnTimer(uint32_t timerId) override;
    int64_t OnMessage(gwindowMessage& message) override;
    bool OnQueryEndSession() override;
    void OnEndSession(bool ending) override;

private:
    void setMessageText(const gstr& text) override;
    // The window's timers belong to its own thread: other threads post the change.
    void killSessionTimer() override;
    void setSessionTimer(uint32_t milliseconds) override;
    // The sign-on's windows: called from any thread, they post to the frame.
    void postInformationBox(const gstr& text) override;
    void updateControlAccess() override;
    void closePortWindows() override;
    // Status panes and tool bar: their state from the update handlers, now.
    void refreshCommandStates();
    // The message line shows the journal's notice while entries are lost, else the last
    // message given to it.
    void showMessageLine();
    // Shows or clears the journal's notice in the message line and the log bar, as the
    // journal's state now asks (read without waiting for the journal).
    void showJournalNotice();
    bool setClockPanes();
    void bindCommands();
    // The menu bar of resource 128, its recent stations' item standing for the whole list.
    void loadMenu();

    gstatusBar statusBarWindow;
    CMainToolBar toolBarWindow;
    CLogBar logBarWindow;
    CStationCommands stationHooks;
    gstr recentPlaceholder; // what the recent stations' first item reads while there are none
    gstr messageLineText;   // the message line's own text, shown when no notice stands in
    gstr journalNotice;     // shown while the journal file takes no entries, or the settings could not be read
    int datePaneIndex = 3;
    int timePaneIndex = 4;
    bool paletteOn = false;
    bool closing = false; // the close question is up
};
