#include "ui/windows/mainFrame.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <string>

#include "base/gdateTime.h"
#include "base/gregistryKey.h"
#include "base/gsettingsStore.h"
#include "base/gstationPath.h"
#include "base/plog.h"
#include "definition/gsignOnState.h"
#include "definition/gstationFeatures.h"
#include "definition/gstationState.h"
#include "drivers/jserialPortTable.h"
#include "platform/file.h"
#include "platform/locale.h"
#include "platform/messagebox.h"
#include "ui/qt/screens.h"
#include "platform/textcodec.h"
#include "platform/uithread.h"
#include "registers/gregisterNeighbours.h"
#include "resources/menus.h"
#include "resources/stringIds.h"
#include "resources/stringtable.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gblinkThread.h"
#include "screens/gscreen.h"
#include "screens/gscreenAlarmLists.h"
#include "screens/gscreenTable.h"
#include "ui/dialogs/aboutDialog.h"
#include "ui/dialogs/administratorPasswordDialog.h"
#include "ui/dialogs/calibrationDialog.h"
#include "ui/dialogs/imageLibraryDialog.h"
#include "ui/dialogs/performanceDialog.h"
#include "ui/dialogs/preferencesSheet.h"
#include "ui/dialogs/remoteStationsDialog.h"
#include "ui/dialogs/uplinkDialog.h"
#include "ui/dialogs/stationSignOnDialog.h"
#include "ui/dialogs/userVerificationDialog.h"
#include "ui/windows/frameMessages.h"
#include "ui/windows/clockText.h"
#include "ui/windows/levelGate.h"
#include "ui/windows/linkClientWindows.h"
#include "ui/windows/helpCommands.h"
#include "ui/windows/logBrowserCommand.h"
#include "ui/windows/operatorDialogCommands.h"
#include "ui/windows/pageLayoutDialog.h"
#include "ui/windows/networkWindow.h"
#include "ui/windows/newWindowCommand.h"
#include "ui/windows/passwordCommand.h"
#include "ui/windows/remoteConnectCommand.h"
#include "ui/windows/portDiagnosticsDialog.h"
#include "ui/windows/remoteStationsCommand.h"
#include "ui/windows/screenDoc.h"
#include "ui/windows/screenView.h"
#include "ui/windows/securityCommands.h"
#include "ui/windows/signOnCommands.h"
#include "ui/windows/communicationPane.h"
#include "ui/windows/signOnPane.h"
#include "ui/windows/splashWindow.h"

std::mutex gmainWindowLock;
const char barStateSection[] = "Control Bars\\0000";

namespace {
// The console's verification dialog answers a linked computer's demand while the frame exists;
// a presenter that was installed before (a test's) stays in force.
void installVerificationDialogs()
{
    userVerificationPresenter* previous = userVerificationPresenter::install(&userVerificationDialogs());
    if (previous && previous != &userVerificationDialogs())
        userVerificationPresenter::install(previous);
}

void removeVerificationDialogs()
{
    if (userVerificationPresenter::current() == &userVerificationDialogs())
        userVerificationPresenter::install(nullptr);
}
}

namespace {
std::atomic<CMainFrame*> registered{nullptr};

constexpr uint32_t toolBarStyle = 0x50002034;
constexpr uint32_t logBarStyle = 0x10008204;
// The longest path a dropped file may have; a longer one is not a file name the console takes.
constexpr int32_t mostPathBytes = 259;

enum : int {
    textFrameTitle = 128,
    textToolBar = 144,
    textLogBar = 151,
    textOneStationOnly = 41137,
};

const char* registeredClass()
{
    if (!findWindowClass(mainFrameClass)) {
        gwindowClassInfo info;
        info.name = mainFrameClass;
        info.hasBackground = true;
        info.background = gsystemColour::buttonFace;
        info.arrowCursor = true;
        registerWindowClass(info);
    }
    return mainFrameClass;
}

// The keys of resource 128; a key whose command nothing runs (yet) goes on to the window.
const gaccelerator frameAccelerators[] = {
    {accControl, 'B', 32792}, // Brancher à
    {accControl, 'C', 32818}, // Capturer
    {accControl, 'D', 32793}, // Stations à distance
    {accControl, 'N', 57648}, // Nouvelle fenêtre
    {accControl, 'O', idOpenStation},
    {accControl, 'P', 57607}, // Imprimer
    {0, vkF1, 57667},         // Aide
    {0, vkF1 + 1, 32885},     // Alarme suivante
    {0, vkF1 + 3, 32771},     // Acquitter alarmes
    {0, vkNext, idNextScreen},
    {0, vkPrior, idPreviousScreen},
};

// The menu with its recent stations' item repeated for each place of the list: the items that
// stand for nobody are hidden.
gmenuTemplate withRecentStationItems(const gmenuTemplate& menu, const char*& placeholder)
{
    gmenuTemplate copy{menu.text, menu.command, {}};
    for (const gmenuTemplate& item : menu.items) {
        if (item.command != idRecentStationFirst) {
            copy.items.push_back(item.isPopup() ? withRecentStationItems(item, placeholder) : item);
            continue;
        }
        placeholder = item.text;
        for (uint32_t id = idRecentStationFirst; id <= idRecentStationLast; ++id)
            copy.items.push_back({item.text, id, {}});
    }
    return copy;
}

// "&1 /the/path": the place chooses the item; an "&" of the path is a letter, not a choice.
gstr recentItemText(int index, const gstr& path)
{
    gstr text("&");
    text.appendInteger(index + 1);
    text.appendCharacter(' ');
    for (int32_t i = 0; i < path.length; ++i) {
        if (path.c_str()[i] == '&')
            text.appendCharacter('&');
        text.appendCharacter(path.c_str()[i]);
    }
    return text;
}

// The text with "%1" standing for the name.
void showTextWithName(int textId, const gstr& name)
{
    std::string pattern = gstr::loaded(textId).c_str();
    std::string text;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 2, "%1") == 0) {
            text.append(name.c_str(), static_cast<size_t>(name.length));
            ++i;
        } else {
            text += pattern[i];
        }
    }
    showMessage(text.c_str(), messageStyle::ok | messageStyle::iconExclamation);
}
}

// Registration ---------------------------------------------------------------------------------

CMainFrame* CMainFrame::getMainFrame() { return registered.load(); }

// Construction and creation ----------------------------------------------------------------------

CMainFrame::CMainFrame() { bindCommands(); }

CMainFrame::~CMainFrame()
{
    if (screenDocumentTemplate.getMainFrame() == this) {
        screenDocumentTemplate.closeAllDocuments();
        screenDocumentTemplate.setMainFrame(nullptr);
        gscreenPresenter::install(nullptr);
    }
    gsessionTimerHost::remove(this);
    gsignOnWindows::remove(this);
    removeVerificationDialogs();
    if (getMainFrame() == this)
        removeLevelRefusalTeller();
    // A frame gone without its shut-down (a start that failed) leaves no handle behind it.
    if (mainWindow() == handle())
        registerMainWindow(noWindow);
    CMainFrame* me = this;
    std::lock_guard<std::mutex> hold(gmainWindowLock);
    registered.compare_exchange_strong(me, nullptr);
}

bool CMainFrame::LoadFrame()
{
    grect area = desktopScreens().front().workArea;
    // Until restorePlacement places it: three quarters of the screen, in the middle.
    grect place{area.left + area.width() / 8, area.top + area.height() / 8, area.right - area.width() / 8,
                area.bottom - area.height() / 8};
    if (!create(registeredClass(), gstr::loaded(textFrameTitle), wsOverlappedWindow | wsClipChildren | fwsAddToTitle, place,
                nullptr))
        return false;
    dragAcceptFiles(true);
    return true;
}

bool CMainFrame::PreCreateWindow(gcreateParams& params)
{
    params.className = registeredClass();
    // The document area shows scroll bars while windows lie outside it.
    params.style |= wsHScroll | wsVScroll;
    return DKDDIWorkbook::PreCreateWindow(params);
}

bool CMainFrame::setClockPanes()
{
    const uint32_t indicators[] = {
        0, idIndicatorAlarm, idIndicatorCommunications, idIndicatorUser, idIndicatorDate, idIndicatorTime};
    datePaneIndex = 4;
    timePaneIndex = 5;
    setTimer(idClockTimer, 1000);
    return statusBarWindow.setIndicators(indicators, static_cast<int>(std::size(indicators)));
}

void CMainFrame::loadMenu()
{
    const gmenuTemplate* menu = findMenuTemplate(idrMainFrame);
    if (!menu)
        return;
    const char* placeholder = "";
    setMenu(withRecentStationItems(*menu, placeholder));
    recentPlaceholder = gstr(utf8ToCp1252(placeholder).c_str());
    setAccelerators({std::begin(frameAccelerators), std::end(frameAccelerators)});
    // An alarm is acknowledged whatever dialog the operator has open over the window.
    setModalAccelerators({{0, vkF1 + 3, 32771}});
}

int CMainFrame::OnCreate()
{
    if (DKDDIWorkbook::OnCreate() == -1)
        return -1;
    loadMenu();
    if (!statusBarWindow.create(this, wsChild | wsVisible | cbrsAlignBottom, idwStatusBar) || !setClockPanes())
        return -1;
    try {
        EnableDocking(cbrsAlignTop | cbrsAlignBottom);
    } catch (const gresourceException&) {
        return -1;
    }
    if (!toolBarWindow.create(this, gstr::loaded(textToolBar), toolBarStyle, idwToolBar))
        return -1;
    toolBarWindow.screenWindowInFront = [this] { return activeScreenDocument(*this) != nullptr; };
    toolBarWindow.EnableDocking(cbrsAlignTop);
    DockControlBar(&toolBarWindow, 0u, nullptr);
    if (!logBarWindow.Create(this, gstr::loaded(textLogBar), logBarStyle, dkInnerMargin, idLogBar))
        return -1;
    logBarWindow.loadSizes();
    logBarWindow.EnableDocking(cbrsAlignBottom);
    DockControlBar(&logBarWindow, 0u, nullptr);
    setMessageLine(this);
    SetMessageString(idsIdleMessage);
    LoadBarState(gstr(barStateSection));
    CSplashWindow::show(this);
    {
        std::lock_guard<std::mutex> hold(gmainWindowLock);
        registered.store(this);
    }
    registerMainWindow(handle());
    gconsoleActivation::install(&frameActivation());
    setPortProgressWindow(handle());
    gsessionTimerHost::install(this);
    gsignOnWindows::install(this);
    installVerificationDialogs();
    installLevelRefusalTeller();
    plog::setDisplay(&logWindowDisplay());
    gsessionWatch::install(this);
    // Without a picture to wait for, the palette takes effect at once.
    if (!CSplashWindow::current())
        enablePalette();
    // Screens shown from now on open as documents of this frame.
    screenDocumentTemplate.setMainFrame(this);
    gscreenPresenter::install(&screenDocumentTemplate);
    return 0;
}

void CMainFrame::setStationCommands(CStationCommands commands) { stationHooks = std::move(commands); }

void CMainFrame::bindCommands()
{
    onCommand(idOpenStation, [this] {
        if (stationHooks.openStation)
            stationHooks.openStation();
    });
    onUpdate(idOpenStation, [this](gcommandUi& ui) { ui.enable(stationHooks.openStation != nullptr); });
    onCommand(idCloseStation, [this] {
        if (stationHooks.closeStation)
            stationHooks.closeStation();
    });
    onUpdate(idCloseStation, [this](gcommandUi& ui) { ui.enable(stationHooks.closeStation != nullptr && gstationIsOpen != 0); });
    for (uint32_t id = idRecentStationFirst; id <= idRecentStationLast; ++id) {
        int index = static_cast<int>(id - idRecentStationFirst);
        onCommand(id, [this, index] {
            if (stationHooks.openRecentStation)
                stationHooks.openRecentStation(index);
        });
        onUpdate(id, [this, index](gcommandUi& ui) {
            bool listed =
                stationHooks.openRecentStation && stationHooks.recentStationCount && index < stationHooks.recentStationCount();
            ui.enable(listed);
            // An empty list shows its first item, disabled, under the list's own name.
            if (listed && stationHooks.recentStationPath)
                ui.setText(recentItemText(index, stationHooks.recentStationPath(index)));
            else if (index == 0)
                ui.setText(recentPlaceholder);
            ui.show(listed || index == 0);
        });
    }
    onCommand(idViewLogWindow, [this] { ShowControlBar(&logBarWindow, !logBarWindow.isBarVisible(), true); });
    onUpdate(idViewLogWindow, [this](gcommandUi& ui) {
        ui.enable(logBarWindow.exists());
        ui.setCheck(logBarWindow.isBarVisible() ? 1 : 0);
    });

    // Moving through the screen selector needs somewhere else to go.
    onCommand(idNextScreen, [this] { toolBarWindow.selectNextScreen(); });
    onCommand(idPreviousScreen, [this] { toolBarWindow.selectPreviousScreen(); });
    onUpdate(idNextScreen, [this](gcommandUi& ui) { ui.enable(toolBarWindow.screenCount() > 1); });
    onUpdate(idPreviousScreen, [this](gcommandUi& ui) { ui.enable(toolBarWindow.screenCount() > 1); });

    // "Alarme suivante": the screens in alarm in turn, each in its window.
    onCommand(idNextAlarm, [] {
        if (gscreen* screen = getNextScreenInAlarm())
            screen->show();
    });
    onUpdate(idNextAlarm, [](gcommandUi& ui) { ui.enable(hasScreenInAlarm()); });

    // "Calibrer...": the calibration dialog on the first of the station's calibratable registers.
    onCommand(idCalibrate, [] {
        CCalibrationDialog dialog;
        dialog.doModal();
    });
    onUpdate(idCalibrate, [](gcommandUi& ui) {
        enableForAction(ui, gstationIsOpen != 0 && gstationHasCalibratable != 0, localSecurityLevels(), actionCalibrate);
    });

    // Status panes. "ALARME" shows exactly while an indicator blinks.
    onUpdate(idIndicatorAlarm, [](gcommandUi& ui) { ui.enable(hasBlinkingIndicators()); });
    // "DÉFAUT COMM." while a followed station is not linked or values are not current.
    onUpdate(idIndicatorCommunications, [](gcommandUi& ui) { ui.enable(communicationsFailing()); });
    // The user pane: sized for its text ("Personne", not shown, while nobody is signed on).
    // The record of the station whose screen is in front: a linked computer's for its screens.
    onUpdate(idIndicatorUser, [this](gcommandUi& ui) {
        CScreenDoc* doc = activeScreenDocument(*this);
        gsignOnState& record = doc && doc->screen() ? *doc->screen()->levels : localSecurityLevels();
        const signOnPaneText pane = signOnPaneTextOf(record, currentTimeSeconds(true), gstr(userLocale().timeSeparator.c_str()));
        const int index = statusBarWindow.commandToIndex(idIndicatorUser);
        statusBarWindow.setPaneInfo(index, idIndicatorUser, statusBarWindow.paneStyle(index),
                                    statusBarWindow.textWidth(pane.text));
        ui.setText(pane.text);
        ui.enable(pane.signedOn);
    });
    onUpdate(idIndicatorDate, [this](gcommandUi& ui) {
        gstr text = shortDate(shownNow());
        statusBarWindow.setPaneInfo(datePaneIndex, idIndicatorDate, statusBarWindow.paneStyle(datePaneIndex),
                                    statusBarWindow.textWidth(text));
        ui.setText(text);
        ui.enable(true);
    });
    onUpdate(idIndicatorTime, [this](gcommandUi& ui) {
        gstr text = clockTime(shownNow());
        statusBarWindow.setPaneInfo(timePaneIndex, idIndicatorTime, statusBarWindow.paneStyle(timePaneIndex),
                                    statusBarWindow.textWidth(text));
        ui.setText(text);
        ui.enable(true);
    });

    bindOperatorDialogCommands(*this);
    bindSignOnCommands(*this);
    bindChangePasswordCommand(*this);
    bindSecurityCommands(*this);
    bindNewWindowCommand(*this);
    // "Communication montante...": the console as a device on a serial bus.
    bindUplinkCommand(*this);
    bindLogBrowserCommand(*this);
    bindHelpCommand(*this, *this);
    onCommand(idPreferences, [this] { showPreferences(this); });
    onUpdate(idPreferences, [](gcommandUi& ui) { ui.enable(true); });
    // The layout and printer that prints and previews use; offered at all times.
    onCommand(idFilePageSetup, [this] { runPageSetup(this); });
    onUpdate(idFilePageSetup, [](gcommandUi& ui) { ui.enable(true); });
    // The figures are those of the open station's ports and programs.
    onCommand(idPerformance, [this] { showPerformanceDialog(this); });
    onUpdate(idPerformance, [](gcommandUi& ui) { ui.enable(gstationIsOpen != 0); });
    onCommand(idImageLibrary, [this] { showImageLibraryDialog(this); });
    onUpdate(idImageLibrary, [](gcommandUi& ui) { ui.enable(true); });
    onCommand(idAppAbout, [this] { showAboutDialog(this); });
    onUpdate(idAppAbout, [](gcommandUi& ui) { ui.enable(true); });
    bindNetworkWindowCommands(*this);
    // The selector's choice while no screen window is in front to show it in (a window in
    // front takes the command first): the chosen screen's window comes forward or opens.
    onCommand(idScreenSelector, [this] { toolBarWindow.showSelectedScreen(); });
    // F4 and «Acquitter alarmes» act on the station whichever of the console's windows is in
    // front; a screen window in front takes them for its own screen first.
    onCommand(idAcknowledgeAlarms, [] { acknowledgeWithoutScreen(); });
    onUpdate(idAcknowledgeAlarms, [](gcommandUi& ui) { updateAcknowledgeWithoutScreen(ui); });
    // «Fermer toutes» closes the screen windows whichever window is in front (the remote
    // stations' state window too), while there are any.
    onCommand(idCloseAll, [] { screenDocumentTemplate.closeAllDocuments(); });
    onUpdate(idCloseAll, [](gcommandUi& ui) { ui.enable(!screenDocumentTemplate.documents().empty()); });
    bindRemoteConnectCommand(*this, this);
    bindRemoteStationsCommand(*this, [] {
        CRemoteStationsDialog dialog;
        dialog.doModal();
    });
}

void CMainFrame::offerAdministratorPasswordSoon() { postMessage(msgOfferAdministratorPassword, 0); }

void CMainFrame::setMessageText(const gstr& text)
{
    messageLineText = text;
    showMessageLine();
}

void CMainFrame::showMessageLine()
{
    if (statusBarWindow.exists())
        statusBarWindow.setPaneText(0, journalNotice.isEmpty() ? messageLineText : journalNotice);
}

void CMainFrame::showJournalNotice()
{
    gstr notice = journalWriteNotice();
    // A console that runs without the settings it could not read says so until it ends.
    if (notice.isEmpty())
        notice = settingsStoreNotice();
    if (notice == journalNotice)
        return;
    journalNotice = notice;
    showMessageLine();
    logBarWindow.setNotice(journalNotice);
}

void CMainFrame::refreshCommandStates()
{
    statusBarWindow.updatePanes();
    toolBarWindow.updateButtons();
}

void CMainFrame::OnTimer(uint32_t timerId)
{
    // The panes change at least once a second, even while nothing else happens; a full disk
    // shows within that second.
    if (timerId == idClockTimer) {
        showJournalNotice();
        refreshCommandStates();
    } else if (timerId == idSessionTimer)
        sessionTimerProc();
}

void CMainFrame::killSessionTimer()
{
    if (isUiThread())
        killTimer(idSessionTimer);
    else
        postMessage(msgSessionTimer, 0);
}

void CMainFrame::setSessionTimer(uint32_t milliseconds)
{
    if (isUiThread())
        setTimer(idSessionTimer, milliseconds);
    else
        postMessage(msgSessionTimer, 1, milliseconds);
}

void CMainFrame::postInformationBox(const gstr& text)
{
    postToMainWindow(msgShowMessageBox, 0, messageStyle::ok | messageStyle::iconInformation,
                     std::make_unique<gpayload<gstr>>(text));
}

void CMainFrame::updateControlAccess() { postToMainWindow(msgUpdateControlAccess); }

void CMainFrame::closePortWindows() { ::closePortWindows(); }

// Placement and title -----------------------------------------------------------------------------

void CMainFrame::restorePlacement()
{
    gregistryKey general = gregistryKey::profileSection(gstr("General"));
    int32_t maximizeApp = general.readInt(gstr("MaximizeApp"), 0);
    maximizeChildren = general.readInt(gstr("MaximizeDoc"), 0);
    int32_t x = general.readInt(gstr("PosX"), -1);
    int32_t y = general.readInt(gstr("PosY"), -1);
    int32_t cx = general.readInt(gstr("SizeX"), -1);
    int32_t cy = general.readInt(gstr("SizeY"), -1);
    gsize screen = primaryScreenSize();
    gregistryKey root = gregistryKey::profileSection(gstr(""));
    virtualScreenExcess = {root.readInt(gstr("VirtualScreenX"), screen.cx) - screen.cx,
                           root.readInt(gstr("VirtualScreenY"), screen.cy) - screen.cy};
    gstr summaryName(barStateSection);
    summaryName.append("-Summary");
    gregistryKey summary = gregistryKey::profileSection(summaryName);
    int32_t savedCx = summary.readInt(gstr("ScreenCX"), screen.cx);
    int32_t savedCy = summary.readInt(gstr("ScreenCY"), screen.cy);
    // A place that was never saved, or a window of no size, shows where the window is.
    if (x < 0 || y < 0 || cx <= 0 || cy <= 0) {
        showWindow(maximizeApp ? swShowMaximized : swShowNormal);
        CSplashWindow::followOwner();
        return;
    }
    if (screen.cx != savedCx) {
        x = scaleToScreen(x, screen.cx, savedCx);
        cx = scaleToScreen(cx, screen.cx, savedCx);
    }
    if (screen.cy != savedCy) {
        y = scaleToScreen(y, screen.cy, savedCy);
        cy = scaleToScreen(cy, screen.cy, savedCy);
    }
    // The monitor it was on may be gone.
    grect place = fitOntoScreens({x, y, x + cx, y + cy});
    moveWindow(place);
    // A maximised window saved its place under the maximised one: it comes back maximised.
    showWindow(maximizeApp ? swShowMaximized : swShowNoActivate);
    CSplashWindow::followOwner();
}

void CMainFrame::OnGetMinMaxInfo(gminMaxInfo& info)
{
    info.maxSize.cx += virtualScreenExcess.cx;
    info.maxSize.cy += virtualScreenExcess.cy;
}

void CMainFrame::savePlacement()
{
    gregistryKey general = gregistryKey::profileSection(gstr("General"));
    general.writeInt(gstr("MaximizeApp"), isMaximized() ? 1 : 0);
    general.writeInt(gstr("MaximizeDoc"), maximizeChildren);
    grect r = normalPlace();
    general.writeInt(gstr("PosX"), r.left);
    general.writeInt(gstr("PosY"), r.top);
    general.writeInt(gstr("SizeX"), r.width());
    general.writeInt(gstr("SizeY"), r.height());
}

void CMainFrame::updateTitle(bool addDocumentTitle) { OnUpdateFrameTitle(addDocumentTitle); }

void CMainFrame::OnUpdateFrameTitle(bool addDocumentTitle)
{
    if (!(style() & fwsAddToTitle))
        return;
    gstr title;
    if (gstationIsOpen) {
        gstr name = gstationPath::fileName();
        if (!name.isEmpty()) {
            title.append(name);
            title.append(" - ");
        }
    }
    title.append(frameTitle());
    bool maximized = false;
    gmdiChildWnd* active = MDIGetActive(&maximized);
    if (addDocumentTitle && active && !maximized) {
        title.append(" - ");
        title.append(active->documentTitle());
    }
    setWindowTextIfChanged(title);
}

void CMainFrame::enablePalette()
{
    if (getMainFrame() != this)
        return;
    paletteOn = true;
    if (logWindow().exists())
        logWindow().postMessage(msgPaletteChanged, 1);
}

// Messages ------------------------------------------------------------------------------------------

int64_t CMainFrame::OnMessage(gwindowMessage& message)
{
    if (message.message == msgSessionTimer) {
        if (message.wParam)
            setTimer(idSessionTimer, static_cast<uint32_t>(message.lParam));
        else
            killTimer(idSessionTimer);
        return 1;
    }
    if (message.message == msgOfferAdministratorPassword) {
        // A console that started without its settings could not store the answer: it asks nothing.
        if (builtInUserNeedsPassword() && settingsUnreadAtStart() == 0) {
            // The question must not hide under the picture, nor wait for it.
            CSplashWindow::hide();
            offerAdministratorPassword(this);
        }
        return 1;
    }
    if (message.message == msgUpdateControlAccess) {
        jhashIterator walk(screenTable);
        jhashKeyedObject* e = nullptr;
        while (walk.get(e))
            jhashTypedTable<gscreen>::elementOf(e)->updateControlAccess();
        return 1;
    }
    // A linked computer's answer goes to the sign-on dialog that waits for it, if any still does.
    if (message.message == msgSignOnAnswer) {
        if (CStationSignOnDialog* waiting = waitingSignOnDialog)
            waiting->remoteAnswer(message.wParam);
        return 1;
    }
    if (handleLinkClientMessage(message) || handleFrameWindowMessage(*this, message))
        return 1;
    if (CPortDiagnosticsDialog::forwardProgress(message))
        return 1;
    if (message.message == msgShowMessageBox) {
        auto* text = dynamic_cast<gpayload<gstr>*>(message.payload.get());
        if (text)
            showMessage(text->value.c_str(), static_cast<uint32_t>(message.lParam));
        return 1;
    }
    return DKDDIWorkbook::OnMessage(message);
}

void CMainFrame::OnDropFiles(const std::vector<gstr>& paths)
{
    if (paths.empty())
        return;
    if (paths.size() > 1) {
        showMessage(gstr::loaded(textOneStationOnly).c_str(), messageStyle::ok);
        return;
    }
    const gstr& path = paths.front();
    // A folder, or a path longer than a file name may be, is not opened as a station.
    if (path.length > mostPathBytes || platformFile::isDirectory(path.c_str())) {
        showTextWithName(stringId::badFileName, path);
        return;
    }
    if (!stationHooks.openStationFile)
        return;
    if (stationHooks.openStationFile(path) == 0) {
        if (isMinimized())
            showWindow(swRestore);
        bringToFront();
    }
}

// Closing ------------------------------------------------------------------------------------------

void CMainFrame::OnClose()
{
    // A close asked for while the question is up is the same close.
    if (closing || !exists())
        return;
    if (gsessionWatch::endAgreed()) {
        gsessionWatch::end(true);
        return;
    }
    closing = true;
    if (gstationIsOpen) {
        bool closed = stationHooks.confirmAndCloseStation && stationHooks.confirmAndCloseStation(1) != 0;
        if (!closed) {
            closing = false;
            return;
        }
    }
    shutDown();
    closing = false;
    destroyWindow();
}

bool CMainFrame::OnQueryEndSession()
{
    // Only the question: another program may still call the end off, and then the station
    // must still be open.
    if (!gstationIsOpen || !exists())
        return true;
    if (closing)
        return false;
    closing = true;
    bool agreed = stationHooks.askToCloseStation ? stationHooks.askToCloseStation(1) : true;
    closing = false;
    return agreed;
}

void CMainFrame::OnEndSession(bool ending)
{
    if (!ending || !exists())
        return;
    if (gstationIsOpen && stationHooks.closeStationUnasked)
        stationHooks.closeStationUnasked();
    shutDown();
    destroyWindow();
}

std::span<const CMainFrame::shutDownStep> CMainFrame::shutDownSteps()
{
    // The services that do not exist yet take their places here when they come: the serial-bus
    // ports first. The remote stations close in the
    // application's exit, right after the frame.
    static const shutDownStep steps[] = {
        {"unregisterFrame",
         [](CMainFrame& f) {
             {
                 std::lock_guard<std::mutex> hold(gmainWindowLock);
                 registered.store(nullptr);
             }
             registerMainWindow(noWindow);
             gconsoleActivation::install(nullptr);
             setPortProgressWindow(noWindow);
             gsessionTimerHost::remove(&f);
             gsignOnWindows::remove(&f);
             removeVerificationDialogs();
             removeLevelRefusalTeller();
         }},
        {"disablePalette", [](CMainFrame& f) { f.paletteOn = false; }},
        {"saveImageLibrarySetting", [](CMainFrame&) { saveImageLibrarySetting(); }},
        {"savePlacement", [](CMainFrame& f) { f.savePlacement(); }},
        {"saveBarState", [](CMainFrame& f) { f.SaveBarState(gstr(barStateSection)); }},
        {"saveLogBarSizes", [](CMainFrame& f) { f.logBarWindow.saveSizes(); }},
        {"saveNetworkWindowSetting", [](CMainFrame&) { saveNetworkWindowSetting(); }},
        {"hideWindows",
         [](CMainFrame& f) {
             f.hideFloatingFrames();
             f.showWindow(swHide);
         }},
        {"stopBlinkThread", [](CMainFrame&) { stopBlinkThread(); }},
    };
    return steps;
}

void CMainFrame::shutDown()
{
    for (const shutDownStep& step : shutDownSteps())
        step.run(*this);
}
