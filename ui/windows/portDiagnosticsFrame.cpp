/*
 * Runs the top-level window of one port's data capture: it supplies the menu, bars, clock and keys
 * around the view that shows the data. LoadFrame registers the window classes, lists the frame and
 * creates the window; OnCreate then builds the bars and the view. Commands go to the view first
 * and fall back to the handlers wired in the constructor. Closing runs the other way: OnDestroy
 * takes the view's window down, PostNcDestroy deletes the object and the destructor takes it off
 * the list. That list has no lock, so it must stay on the user-interface thread.
 */
#include "ui/windows/portDiagnosticsFrame.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "drivers/jserialPort.h"
#include "resources/bitmaps.h"
#include "resources/menus.h"
#include "ui/dialogs/aboutDialog.h"
#include "ui/windows/clockText.h"
#include "ui/windows/helpCommands.h"
#include "ui/windows/pageLayoutDialog.h"

const char CPortDiagnosticsFrame::className[] = "MORVIK_PortCaptureFrame";

namespace {
enum : int {
    textInitialTitle = 285, // "Port série M.O.R.V.I.K."
    textToolBar = 41165,    // "Outils de capture de données"
    textTitle = 41166,      // "^1 (^2) - Capture de données série M.O.R.V.I.K."
};

constexpr uint32_t idViewToolBar = 59392;

// The frames open now, one per port at most (user-interface thread).
std::vector<CPortDiagnosticsFrame*>& openFrames()
{
    // The list does not own its frames: LoadFrame adds the pointer and the destructor takes it
    // out.
    static std::vector<CPortDiagnosticsFrame*> frames;
    return frames;
}

const uint32_t toolBarButtons[] = {
    captureCommand::saveAs,
    captureCommand::print,
    0,
    captureCommand::copy,
    0,
    captureCommand::start,
    captureCommand::stop,
    0,
    captureCommand::text,
    captureCommand::numeric,
    0,
    captureCommand::suspend,
    captureCommand::resume,
    captureCommand::sendOne,
};

// Function keys have consecutive codes, so vkF1 + 4 is F5 (start) and vkF1 + 8 is F9 (send one).
const gaccelerator captureAccelerators[] = {
    {accControl, 'S', captureCommand::saveAs},  {accControl, 'P', captureCommand::print},
    {accControl, 'C', captureCommand::copy},    {accControl, 'A', captureCommand::selectAll},
    {accControl, 'H', captureCommand::numeric}, {accControl, 'T', captureCommand::text},
    {0, vkF1 + 4, captureCommand::start},       {0, vkF1 + 5, captureCommand::stop},
    {0, vkF1 + 6, captureCommand::suspend},     {0, vkF1 + 7, captureCommand::resume},
    {0, vkF1 + 8, captureCommand::sendOne},     {0, vkF1, captureCommand::help},
};

void registerFrameClass()
{
    if (findWindowClass(CPortDiagnosticsFrame::className))
        return;
    gwindowClassInfo info;
    info.name = CPortDiagnosticsFrame::className;
    info.hasBackground = true;
    info.background = gsystemColour::buttonFace;
    info.arrowCursor = true;
    // A failed registration is no error when the class turns out to exist after all.
    if (!registerWindowClass(info) && !findWindowClass(CPortDiagnosticsFrame::className))
        throw gresourceException("the window class MORVIK_PortCaptureFrame cannot be registered");
}
}

// Only wires handlers, as no window exists yet. The port is held by reference and must outlive the
// frame.
CPortDiagnosticsFrame::CPortDiagnosticsFrame(jserialPort& port) : shown(port)
{
    // Posted: the frame deletes itself as it closes, which its own handler must outlive.
    onCommand(captureCommand::close, [this] { postMessage(msgClose); });
    onCommand(idViewToolBar, [this] {
        tools.showWindow(tools.isVisible() ? swHide : swShow);
        RecalcLayout();
    });
    onUpdate(idViewToolBar, [this](gcommandUi& ui) { ui.setCheck(tools.isVisible() ? 1 : 0); });
    onCommand(captureCommand::helpContents, [this] { showOperatorManual(*this, ""); });
    onCommand(captureCommand::help, [this] { showOperatorManual(*this, captureHelpAnchor); });
    for (uint32_t id : {captureCommand::helpContents, captureCommand::help})
        onUpdate(id, [](gcommandUi& ui) { ui.enable(true); });
    // The application's commands, as the main window has them.
    onCommand(captureCommand::about, [this] { showAboutDialog(this); });
    onUpdate(captureCommand::about, [](gcommandUi& ui) { ui.enable(true); });
    onCommand(captureCommand::printSetup, [this] { runPageSetup(this); });
    onUpdate(captureCommand::printSetup, [](gcommandUi& ui) { ui.enable(true); });
    onUpdate(idIndicatorDate, [this](gcommandUi& ui) {
        const gstr text = shortDate(shownNow());
        const int index = status.commandToIndex(idIndicatorDate);
        // The pane is fitted to its text at each update, because the width changes with the date
        // shown.
        status.setPaneInfo(index, idIndicatorDate, status.paneStyle(index), status.textWidth(text));
        ui.setText(text);
        ui.enable(true);
    });
    onUpdate(idIndicatorTime, [this](gcommandUi& ui) {
        const gstr text = clockTime(shownNow());
        const int index = status.commandToIndex(idIndicatorTime);
        status.setPaneInfo(index, idIndicatorTime, status.paneStyle(index), status.textWidth(text));
        ui.setText(text);
        ui.enable(true);
    });
}

CPortDiagnosticsFrame::~CPortDiagnosticsFrame()
{
    auto& frames = openFrames();
    // Finds nothing, harmlessly, when LoadFrame failed before it had listed the frame.
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
}

// Compares addresses: the very same port object is meant, not one with an equal name.
CPortDiagnosticsFrame* CPortDiagnosticsFrame::findFor(const jserialPort& port)
{
    for (CPortDiagnosticsFrame* frame : openFrames())
        if (&frame->shown == &port)
            return frame;
    return nullptr;
}

bool CPortDiagnosticsFrame::LoadFrame()
{
    try {
        registerFrameClass();
        CPortDiagnosticsView::registerClass();
    } catch (const gresourceException&) {
        delete this;
        return false;
    }
    // Listed before the window is made, so findFor already knows the frame while OnCreate runs.
    openFrames().push_back(this);
    if (!create(className, gstr::loaded(textInitialTitle), wsOverlappedWindow, {80, 80, 760, 560}, nullptr)) {
        delete this;
        return false;
    }
    // Set after create has succeeded. While it is false PostNcDestroy leaves the object alone, so
    // the delete above cannot be a second one.
    ownsItself = true;
    setAccelerators({std::begin(captureAccelerators), std::end(captureAccelerators)});
    showWindow(swShow);
    refreshCommandStates();
    return true;
}

// A missing menu or button image is tolerated; a bar that cannot be made returns false, and
// OnCreate then gives up the window.
bool CPortDiagnosticsFrame::makeBars()
{
    if (const gmenuTemplate* menu = findMenuTemplate(idrCapture))
        setMenu(*menu);
    // The first pane, with id 0, takes the texts of SetMessageText; the other two are filled by
    // their update handlers.
    const uint32_t indicators[] = {0, idIndicatorDate, idIndicatorTime};
    if (!status.create(this, wsChild | wsVisible | cbrsAlignBottom, idwStatusBar) ||
        !status.setIndicators(indicators, static_cast<int>(std::size(indicators))))
        return false;
    setTimer(clockTimer, 1000);
    if (!tools.create(this, wsChild | wsVisible | cbrsAlignTop | cbrsTooltips | cbrsFlyBy, idwToolBar) ||
        !tools.setButtons(toolBarButtons, static_cast<int>(std::size(toolBarButtons))))
        return false;
    if (const gbitmapObject* images = findBitmap(idrCapture))
        tools.setButtonImages(*images, {16, 15}, bitmapFace);
    tools.setWindowText(gstr::loaded(textToolBar));
    return true;
}

int CPortDiagnosticsFrame::OnCreate()
{
    if (!makeBars())
        return -1;
    gstr title;
    title.appendFormat(gstr::loaded(textTitle), shown.displayName(), shown.devicePath);
    setWindowText(title);
    // The view starts with an empty rectangle and gets its size from RecalcLayout, once the bars
    // are there to be allowed for.
    pane = std::make_unique<CPortDiagnosticsView>(shown, *this);
    if (!pane->create(CPortDiagnosticsView::className, gstr(""), wsChild | wsVisible, {}, this, idwPaneFirst))
        return -1;
    pane->OnInitialUpdate();
    RecalcLayout();
    pane->setFocus();
    return 0;
}

void CPortDiagnosticsFrame::OnTimer(uint32_t timerId)
{
    // Updating the panes runs the date and time handlers set in the constructor, which moves the
    // clock on.
    if (timerId == clockTimer)
        status.updatePanes();
}

void CPortDiagnosticsFrame::refreshCommandStates()
{
    status.updatePanes();
    tools.updateButtons();
}

void CPortDiagnosticsFrame::SetMessageText(const gstr& text)
{
    if (status.exists())
        status.setPaneText(0, text);
}

bool CPortDiagnosticsFrame::OnCmdMsg(uint32_t id, gcommandCode code, gcommandUi* ui)
{
    // The view takes the capture's commands wherever they come from: menu, buttons or keys.
    if (pane && pane->exists() && pane->OnCmdMsg(id, code, ui))
        return true;
    return gframeWindow::OnCmdMsg(id, code, ui);
}

// Only the view's window goes here; the view object stays until the frame itself is deleted.
void CPortDiagnosticsFrame::OnDestroy()
{
    // The view lets the port go while its frame still exists.
    if (pane)
        pane->destroyWindow();
}

void CPortDiagnosticsFrame::PostNcDestroy()
{
    if (ownsItself)
        delete this;
}
