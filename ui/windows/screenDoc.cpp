/*
 * Ties a screen to its document, frame and view, and carries out the commands that work on a
 * screen's registers and alarms. The template opens a document by building its frame and then its
 * view, and owns it until the frame is destroyed; the document is then set aside and freed from an
 * idle task, as its view may still be inside a handler. Register commands are bound by slot for
 * documents and dialogs alike, and look the register up only when they run. Two free functions
 * acknowledge alarms when no screen is in front, going through the open station and the followed
 * ones.
 */
#include "ui/windows/screenDoc.h"

#include <algorithm>
#include <vector>

#include "base/jhash.h"
#include "definition/gsignOnState.h"
#include "definition/gstationFeatures.h"
#include "definition/gstationState.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "network/gremoteStationTable.h"
#include "network/gremoteStationView.h"
#include "network/gsignOn.h"
#include "ui/qt/mdi.h"
#include "ui/qt/qtlayer.h"
#include "registers/gregisterRequests.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"
#include "ui/dialogs/calibrationDialog.h"
#include "ui/dialogs/dataConfigurationDialog.h"
#include "ui/windows/childFrame.h"
#include "ui/windows/levelGate.h"
#include "ui/windows/limitsDialog.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/reactionDelaysDialog.h"
#include "ui/windows/screenDialog.h"
#include "ui/windows/screenView.h"

// The single template: a document whose frame has gone removes itself from here.
CScreenDocTemplate screenDocumentTemplate;

namespace {
// The frame of a screen document: commands go to its view (and through it the document)
// first, and the frame's end takes the document with it.
class screenFrame : public CChildFrame {
public:
    explicit screenFrame(CScreenDoc& doc) : doc(doc) {}

    bool OnCmdMsg(uint32_t id, gcommandCode code, gcommandUi* ui) override
    {
        // The view gets the command first, but only while its window exists; it may be missing
        // while the frame is being made or taken down.
        if (CScreenView* view = doc.view(); view && view->exists() && view->OnCmdMsg(id, code, ui))
            return true;
        return CChildFrame::OnCmdMsg(id, code, ui);
    }
    void PostNcDestroy() override;
    // The tool bar's selector lists the screens of the station in front, else those of the
    // open station.
    void OnMDIActivate(bool active) override
    {
        CMainFrame* main = CMainFrame::getMainFrame();
        if (!main)
            return;
        // An active frame whose document has already lost its screen leaves the selector as it is.
        if (active && doc.screen())
            main->toolBar().showStationScreens(doc.screen());
        else if (!active)
            main->toolBar().followOpenStation();
    }

    CScreenDoc& doc;
};

// The display name of a screen: its title, else its name.
gstr titleOrName(const gscreen& screen) { return screen.title.isNull() ? screen.name : screen.title; }

// One range of commands: its first id, the feature it needs and the action whose level is asked
// for. The feature is held by address, so its value is read at each check and not when the table
// is built.
struct registerCommand {
    uint32_t first;
    const int32_t* feature;
    gaction action;
};
constexpr registerCommand registerCommands[] = {
    {idCalibrateFirst, &gstationHasCalibratable, actionCalibrate},
    {idSetLimitsFirst, &gstationHasLimits, actionSetLimits},
    {idSetDelayFirst, &gstationHasDelays, actionSetResponseTime},
    {idMaskFirst, &gstationHasMaskable, actionMask},
    {idUnmaskFirst, &gstationHasMaskable, actionMask},
    {idConfigureFirst, &gstationHasConfigurable, actionSetName},
};

const registerCommand* registerCommandOf(uint32_t id)
{
    // The slot does not matter here: with ten slots, first to first + 9 all give the same entry,
    // and first + 10 no longer belongs to it.
    for (const registerCommand& c : registerCommands)
        if (id >= c.first && id < c.first + registerSlotCount)
            return &c;
    return nullptr;
}
}

bool registerCommandAllowed(uint32_t id)
{
    const registerCommand* c = registerCommandOf(id);
    if (!c)
        return false;
    const gsignOnState& levels = localSecurityLevels();
    // Both must hold: the station has a register of that kind, and the signed-on user reaches the
    // action's level.
    return *c->feature != 0 && levels.reaches(levels.actionLevel(c->action));
}

void updateRegisterCommand(uint32_t id, gcommandUi& ui)
{
    const registerCommand* c = registerCommandOf(id);
    // An id outside the ranges is passed as not possible, and the action 0 only fills the
    // argument.
    enableForAction(ui, c && *c->feature != 0, localSecurityLevels(), c ? c->action : 0);
}

void bindRegisterCommands(gcommandTarget& target, std::function<gscreen*()> screenOf)
{
    for (uint32_t slot = 0; slot < registerSlotCount; ++slot) {
        for (uint32_t first : {idMaskFirst, idUnmaskFirst}) {
            const uint32_t id = first + slot;
            const maskState mask = first == idMaskFirst ? maskState::masked : maskState::unmasked;
            // The handler keeps the function and the slot, not a register, as the screen and its
            // list may have changed since the menu was built. If the list now holds three
            // registers, slot 4 does nothing. The request is queued and the interface does not
            // wait for its result.
            target.onCommand(id, [screenOf, slot, mask] {
                gscreen* shown = screenOf();
                if (!shown || slot >= shown->capabilities.size())
                    return;
                (new grequestRegisterMask(*shown->capabilities[slot].first, mask, registerNews::told, signedOnName()))
                    ->queue(grequestWait::senderGoesOn);
            });
            // The id is captured by value, because the loop variable is gone by the time the
            // handler runs.
            target.onUpdate(id, [id](gcommandUi& ui) { updateRegisterCommand(id, ui); });
        }
        // The dialogs have no parent: a station closing under one takes the screen's window away
        // before the dialog's run is over, and nothing of that window is touched after it.
        const uint32_t calibrate = idCalibrateFirst + slot;
        // The register is looked up once, before the dialog opens; screenOf is not asked again
        // after doModal, when the window behind it may be gone.
        target.onCommand(calibrate, [screenOf, slot] {
            gscreen* shown = screenOf();
            if (!shown || slot >= shown->capabilities.size())
                return;
            CCalibrationDialog dialog(shown->capabilities[slot].first);
            dialog.doModal();
        });
        target.onCommand(idSetLimitsFirst + slot, [screenOf, slot] {
            gscreen* shown = screenOf();
            if (!shown || slot >= shown->capabilities.size())
                return;
            CLimitsDialog dialog(shown->capabilities[slot].first);
            dialog.doModal();
        });
        target.onCommand(idSetDelayFirst + slot, [screenOf, slot] {
            gscreen* shown = screenOf();
            if (!shown || slot >= shown->capabilities.size())
                return;
            CReactionDelaysDialog dialog(shown->capabilities[slot].first);
            dialog.doModal();
        });
        target.onCommand(idConfigureFirst + slot, [screenOf, slot] {
            gscreen* shown = screenOf();
            if (!shown || slot >= shown->capabilities.size())
                return;
            CDataConfigurationDialog dialog(shown->capabilities[slot].first);
            dialog.doModal();
        });
        for (uint32_t first : {idCalibrateFirst, idSetLimitsFirst, idSetDelayFirst, idConfigureFirst})
            target.onUpdate(first + slot, [id = first + slot](gcommandUi& ui) { updateRegisterCommand(id, ui); });
    }
}

// CScreenDoc ---------------------------------------------------------------------------------

CScreenDoc::CScreenDoc() { bindCommands(); }

CScreenDoc::~CScreenDoc()
{
    // Null when the screen was already let go by closeDocument, by frameGone or by the template's
    // end, so it is not detached twice.
    if (shown)
        shown->detachWindow();
}

void CScreenDoc::setScreen(gscreen& screen)
{
    shown = &screen;
    station = screen.station;
    docTitle = titleOrName(screen);
    // A followed station's name goes in front to tell its screens from the local ones: station
    // "North" and screen "Pumps" give "North - Pumps".
    if (screen.station && screen.station != localStation) {
        gstr title = gremoteStationView(*screen.station).name();
        title.append(" - ");
        title.append(docTitle);
        docTitle = title;
    }
    // While a document is being opened there is no frame yet; its title is then passed when the
    // frame is created.
    if (frameWindow && frameWindow->exists())
        frameWindow->setWindowText(docTitle);
}

void CScreenDoc::closeDocument()
{
    if (shown)
        shown->detachWindow();
    // Cleared before the frame is destroyed, because that leads back into frameGone, which would
    // otherwise detach the screen a second time.
    shown = nullptr;
    if (frameWindow)
        frameWindow->destroyWindow(); // the document goes with the frame
}

void CScreenDoc::frameGone()
{
    if (shown)
        shown->detachWindow();
    shown = nullptr;
    station = nullptr;
    // The frame deletes itself right after this call, so the pointer must not survive it.
    // removeDocument comes last, as it hands this document over to be freed.
    frameWindow = nullptr;
    screenDocumentTemplate.removeDocument(*this);
}

void CScreenDoc::changeScreen(gscreen* chosen)
{
    if (!chosen || chosen == shown)
        return;
    // A screen already shown in a window is brought to the front there, and this document keeps
    // its own screen.
    if (gscreenWindow* other = chosen->window.window) {
        other->activate();
        return;
    }
    // The old screen is let go before shown is replaced, since afterwards nothing here would point
    // to it. The view is told last, when the document already has its new screen and title.
    if (shown)
        shown->detachWindow();
    setScreen(*chosen);
    if (viewWindow)
        viewWindow->OnUpdate();
}

bool CScreenDoc::mayRun(uint32_t id) const
{
    if (!shown)
        return false;
    if (id == idAcknowledgeAlarms) {
        // Acknowledging is judged by the levels of the screen's own station, while the register
        // commands go by the local ones.
        const gsignOnState& levels = *shown->levels;
        return levels.reaches(levels.actionLevel(actionAcknowledge)) && shown->canAcknowledge();
    }
    return registerCommandAllowed(id);
}

void CScreenDoc::bindCommands()
{
    onCommand(idAcknowledgeAlarms, [this] {
        if (shown)
            shown->acknowledgeAlarms();
    });
    onUpdate(idAcknowledgeAlarms, [this](gcommandUi& ui) {
        if (shown)
            enableForAction(ui, shown->canAcknowledge(), *shown->levels, actionAcknowledge);
        else
            ui.enable(false);
    });
    // Returns the screen shown at the moment of the command, so changeScreen needs no new binding.
    bindRegisterCommands(*this, [this] { return shown; });
}

// CScreenDocTemplate -------------------------------------------------------------------------

CScreenDocTemplate::CScreenDocTemplate() = default;

void CScreenDocTemplate::setMainFrame(gmdiFrameWindow* frame)
{
    mainFrame = frame;
    // Without a main frame the idle task is withdrawn, as its function holds a pointer to this
    // template. Documents still waiting to be freed then go with the template.
    if (!frame && sweepTask) {
        gqtLayer::removeIdleTask(sweepTask);
        sweepTask = 0;
    }
}

CScreenDocTemplate::~CScreenDocTemplate()
{
    // At the program's end the windows and the station's screens may be gone before the
    // template: the documents leave both alone.
    for (auto& doc : docs) {
        // With shown cleared, the document's destructor does not try to detach a screen that may
        // no longer exist.
        doc->frameWindow = nullptr;
        doc->shown = nullptr;
    }
}

CScreenDoc* CScreenDocTemplate::openDocumentFile(gscreen& screen)
{
    if (!mainFrame || !mainFrame->mdiClient())
        return nullptr;
    CScreenView::registerClass();
    auto doc = std::make_unique<CScreenDoc>();
    // Done before the frame is made, so that the title is ready for it.
    doc->setScreen(screen);
    auto* frame = new screenFrame(*doc);
    // The frame has no window that could end and delete it, so it is deleted by hand; the document
    // goes with its unique_ptr.
    if (!frame->create(*mainFrame, doc->title(), wsChild | wsOverlappedWindow)) {
        delete frame;
        return nullptr;
    }
    doc->frameWindow = frame;
    doc->viewWindow = std::make_unique<CScreenView>(*doc);
    CScreenDoc* made = doc.get();
    // Listed before the view's window is created: if that fails, closeDocument ends the frame, and
    // removeDocument must find the document here to set it aside.
    docs.push_back(std::move(doc));
    if (!made->viewWindow->create(CScreenView::className, gstr(), wsChild | wsVisible | wsHScroll | wsVScroll, {}, frame,
                                  idwPaneFirst)) {
        made->closeDocument();
        return nullptr;
    }
    frame->showWindow(frame->style() & wsMaximize ? swShowMaximized : swShow);
    // The view is initialised before the frame is activated, so activation meets a complete
    // document.
    made->viewWindow->OnInitialUpdate();
    frame->MDIActivate();
    return made;
}

std::vector<CScreenDoc*> CScreenDocTemplate::documents() const
{
    std::vector<CScreenDoc*> list;
    for (const auto& doc : docs)
        list.push_back(doc.get());
    return list;
}

void CScreenDocTemplate::closeAllDocuments()
{
    // Goes over a copy of the list, because each close takes its document out of docs and would
    // upset a loop over docs itself.
    for (CScreenDoc* doc : documents())
        doc->closeDocument();
}

void CScreenDocTemplate::openDocument(gscreen& screen) { openDocumentFile(screen); }

gscreen* CScreenDocTemplate::runModal(gscreen& screen)
{
    CScreenDialog dialog(screen);
    dialog.run();
    return dialog.nextScreen();
}

std::unique_ptr<gscreenDialogRun> CScreenDocTemplate::prepareModal(gscreen& screen)
{
    // Keeps the dialog alive between the two steps. If the caller drops it without running it, the
    // dialog's destructor lets the screen go.
    class preparedDialog : public gscreenDialogRun {
    public:
        explicit preparedDialog(gscreen& screen) : dialog(screen) {}
        gscreen* run() override
        {
            dialog.runPrepared();
            return dialog.nextScreen();
        }
        CScreenDialog dialog;
    };
    auto made = std::make_unique<preparedDialog>(screen);
    if (!made->dialog.prepare())
        return nullptr;
    return made;
}

void CScreenDocTemplate::removeDocument(CScreenDoc& doc)
{
    auto it = std::find_if(docs.begin(), docs.end(), [&](const auto& d) { return d.get() == &doc; });
    if (it == docs.end())
        return;
    // The frame's end may come from inside one of the view's handlers (its close message):
    // the document and its view are freed once that handler is over.
    closed.push_back(std::move(*it));
    docs.erase(it);
    // One task serves all closes: it is added at the first and kept until the main frame is taken
    // away.
    if (!sweepTask)
        sweepTask = gqtLayer::addIdleTask([this] { closed.clear(); });
}

namespace {
// Calls act for each screen of the open station that has an indicator in alarm, until act returns
// false. With no station open it does nothing.
template <typename action>
void forEachOpenStationScreenInAlarm(action&& act)
{
    if (gstationIsOpen.load() == 0)
        return;
    jhashIterator it(screenTable);
    jhashKeyedObject* element = nullptr;
    while (it.get(element)) {
        gscreen* screen = jhashTypedTable<gscreen>::elementOf(element);
        if (screen->hasIndicatorInAlarm() && !act(*screen))
            return;
    }
}

// A followed station whose link is up and whose alarms wait: read from its counts, without
// waiting for a link writer that holds its lock.
bool alarmsWaitAt(gremoteStation& station)
{
    // Both are needed: a station whose link is down is left out even if its last known counts show
    // alarms.
    return getStationLinkState(&station) == gremoteStationView::linkConnected &&
           gremoteStationView(station).unacknowledgedCount() > 0;
}
}

void updateAcknowledgeWithoutScreen(gcommandUi& ui)
{
    // The records of the stations whose alarms wait: the open station's first.
    std::vector<gsignOnState*> waiting;
    // Stops at the first screen found: one is enough to show that the open station has alarms
    // waiting, and its levels are listed only once.
    forEachOpenStationScreenInAlarm([&](gscreen&) {
        waiting.push_back(&localSecurityLevels());
        return false;
    });
    for (const gremoteStationRef& ref : remoteStationTable().stations())
        if (alarmsWaitAt(*ref.station))
            waiting.push_back(&ref.station->signOn().levels());
    // One station where the user may acknowledge is enough to enable the command, whatever the
    // levels at the others.
    for (gsignOnState* levels : waiting)
        if (levels->allows(actionAcknowledge)) {
            ui.enable(true);
            return;
        }
    if (waiting.empty()) {
        ui.enable(false);
        return;
    }
    // Only a level is missing: running the command tells which, at which station.
    enableForAction(ui, true, *waiting.front(), actionAcknowledge);
}

void acknowledgeWithoutScreen()
{
    // Each screen checks its own station's level, and leaves out one whose user lacks it.
    forEachOpenStationScreenInAlarm([](gscreen& screen) {
        screen.acknowledgeAlarms();
        return true;
    });
    for (const gremoteStationRef& ref : remoteStationTable().stations()) {
        gremoteStation& station = *ref.station;
        // The level is checked before the station's tables are locked, so a station where nothing
        // could be acknowledged is not held up.
        if (!alarmsWaitAt(station) || !station.signOn().levels().allows(actionAcknowledge))
            continue;
        // Under its lock, which its link thread takes to empty its tables: each screen's
        // acknowledgement is a request posted on the link.
        station.withTables([](gremoteStation::tables& tables) {
            jhashIterator it(tables.screens);
            jhashKeyedObject* element = nullptr;
            while (it.get(element)) {
                gscreen* screen = jhashTypedTable<gscreen>::elementOf(element);
                if (screen->hasIndicatorInAlarm())
                    screen->acknowledgeAlarms();
            }
        });
    }
}

CScreenDoc* activeScreenDocument(const gmdiFrameWindow& frame)
{
    // Null both when no child window is active and when the active one is not a screen's frame.
    auto* active = dynamic_cast<screenFrame*>(frame.MDIGetActive());
    return active ? &active->doc : nullptr;
}

void screenFrame::PostNcDestroy()
{
    // The document is still valid during this call, as removeDocument only sets it aside. The
    // frame deletes itself last, since doc is reached through it.
    doc.frameGone();
    delete this;
}
