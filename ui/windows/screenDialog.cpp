/*
 * Shows one screen in a modal dialog and lets go of that screen when the run ends or its station
 * closes. OnInitDialog measures the layout, draws the screen into an off-screen image and attaches
 * the dialog to the screen; painting then only copies from that image. The pointer levels doubles
 * as the sign that the screen may still be used: it is set at initialisation and cleared when the
 * screen is let go, so code that touches the screen tests it first. Keys, buttons and menu items
 * end in the same few private methods, and a screen chosen with F2 is left in next for the caller
 * to read after the run.
 */
#include "ui/windows/screenDialog.h"

#include <algorithm>
#include <cstdlib>

#include "base/gsyncObjects.h"
#include "definition/gsignOnState.h"
#include "ui/qt/painter.h"
#include "ui/qt/qtlayer.h"
#include "screens/gdrawContext.h"
#include "definition/gstationBounds.h"
#include "screens/gscreen.h"
#include "screens/gscreenAlarmLists.h"
#include "screens/gwindowDefinition.h"
#include "ui/controls/forwardingButton.h"
#include "ui/windows/levelGate.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/screenContextMenu.h"
#include "ui/windows/screenDoc.h"

namespace {
constexpr uint32_t vkF2 = vkF1 + 1;
constexpr uint32_t vkF4 = vkF1 + 3;
constexpr uint32_t vkF10 = vkF1 + 9;

// Where the owner's (0, 0) lies: a frame's document area, else its client area.
QWidget* placeOf(gwindow* owner)
{
    // Null means there is nothing to place the dialog against, and OnInitDialog then leaves it
    // where it is.
    if (!owner)
        return nullptr;
    if (auto* frame = dynamic_cast<gmdiFrameWindow*>(owner); frame && frame->mdiClient() && frame->mdiClient()->qwidget())
        return frame->mdiClient()->qwidget();
    return owner->clientWidget();
}
constexpr int stringOk = 41126;
constexpr int stringAcknowledge = 41127;

// No resource of its own: a captioned dialog with a close box and nothing in it, sized at
// initialisation.
const gdialogTemplate screenDialogTemplate{};

int32_t textWidth(const gstr& text)
{
    // A one-pixel image is enough, since its context serves only to measure the text. The previous
    // font is put back before that context goes.
    gimageContext measure(1, 1);
    const gfontObject* displaced = measure.dc().selectFont(defaultGuiFont());
    const int32_t width = measure.dc().textExtent(text.c_str(), text.length).cx;
    measure.dc().selectFont(displaced);
    return width;
}
}

// «Ok» and «Acquitter»: a push-button face with the caption centred, framed once more while it
// is the dialog's default button.
class CScreenDialog::button : public CForwardingButton {
public:
    explicit button(CScreenDialog& owner) : owner(owner) {}

    gstr caption;

protected:
    void OnPaint(gdeviceContext& dc, const grect&) override
    {
        // The default frame takes one pixel on each side, so the button face is drawn that much
        // smaller inside it.
        grect r = clientRect();
        if (owner.defaultId() == id()) {
            dc.frameRect(r, gbrushObject{gbrushKind::solid, dc.systemColour(gsystemColour::windowFrame), {}});
            r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        }
        dc.drawFrameControl(r, dfcButton, dfcsButtonPush | dfcsAdjustRect | (isPushed() ? dfcsPushed : 0));
        const gstr& text = caption;
        // The caption is centred in the whole client area, not in the reduced face, so it does not
        // shift when the default frame comes or goes. Only a press moves it, by one pixel right
        // and down.
        grect place = clientRect();
        if (isPushed())
            place = {place.left + 1, place.top + 1, place.right + 1, place.bottom + 1};
        const gfontObject* displaced = dc.selectFont(defaultGuiFont());
        dc.setTextColour(dc.systemColour(isEnabled() ? gsystemColour::buttonText : gsystemColour::grayText));
        dc.setBackgroundMode(gbackgroundMode::transparent);
        dc.drawText(text.c_str(), text.length, place, dtCenter | dtVCenter | dtSingleLine);
        dc.selectFont(displaced);
    }
    void OnSetFocus() override { invalidate(); }
    void OnKillFocus() override
    {
        CForwardingButton::OnKillFocus();
        invalidate();
    }

private:
    CScreenDialog& owner;
};

CScreenDialog::CScreenDialog(gscreen& screen, gwindow* parent)
    : gdialog(screenDialogTemplate, parent ? parent : CMainFrame::getMainFrame()), shown(screen)
{
    // The same choice as the one given to the base class, kept because the dialog's position is
    // worked out from this owner later.
    ownerFrame = parent ? parent : CMainFrame::getMainFrame();
    surface.drawAreaWith([this](const grect& area) { drawArea(area); });
    // Only the objects are made here; their windows come in OnInitDialog. Until then exists() is
    // false, which is why the placement and enabling methods test it.
    acknowledgeButton = std::make_unique<button>(*this);
    okButton = std::make_unique<button>(*this);
    bindCommands();
}

CScreenDialog::~CScreenDialog()
{
    // Made and never run: the screen still points to it.
    if (levels)
        shown.detachWindow();
    // The menu has this dialog as its command target, so it is released while the dialog is still
    // whole.
    lastMenu.reset();
    controlButtons.clear();
}

int64_t CScreenDialog::run() { return finishRun(doModal()); }

bool CScreenDialog::prepare() { return prepareModal(); }

int64_t CScreenDialog::runPrepared() { return finishRun(runPreparedModal()); }

int64_t CScreenDialog::finishRun(int64_t result)
{
    // A dialog closed by its station has let its screen go already: the screen may be gone.
    if (levels)
        shown.detachWindow();
    levels = nullptr;
    // destroyControlButtons took away only the windows; the button objects themselves are freed
    // here, once no click can still be running inside one.
    controlButtons.clear();
    return result;
}

bool CScreenDialog::OnInitDialog()
{
    // Cleared so that a new run cannot hand back the screen chosen in an earlier one.
    next = nullptr;
    // From here on levels is not null, which tells the other methods that the screen may be used.
    levels = shown.levels;
    // A screen that a linked computer sent beyond this console's bounds shows its first part.
    int32_t screenWidth = 0, screenHeight = 0;
    shownScreenSize(shown.bounds, screenWidth, screenHeight);
    hasAlarmIndicators = shown.hasAlarmIndicators() != 0;
    const gstr okText = gstr::loaded(stringOk);
    const gstr acknowledgeText = gstr::loaded(stringAcknowledge);

    // One rectangle carries four separate measures through the conversion from dialog units to
    // pixels: the two margins, the smallest button width and the button height.
    const grect units = mapDialogRect({7, 7, 50, 14});
    horizontalMargin = units.left;
    verticalMargin = units.top;
    const int32_t minimumWidth = units.right, buttonHeight = units.bottom;
    // Converted the same way: the space beside a caption, the gap between the two buttons, and the
    // space between the screen and the buttons.
    const grect spacing = mapDialogRect({5, 0, 5, 3});
    const int32_t inset = spacing.left, gap = spacing.right, below = spacing.bottom;

    // Both buttons share one width, that of the longer caption, and never less than the minimum.
    int32_t buttonWidth = std::max(minimumWidth, textWidth(okText) + 2 * inset);
    if (hasAlarmIndicators)
        buttonWidth = std::max(buttonWidth, textWidth(acknowledgeText) + 2 * inset);
    const int32_t rowWidth = hasAlarmIndicators ? 2 * buttonWidth + gap : buttonWidth;
    // With margins of 10, a screen of 400 by 300, two buttons of 75 by 23, a gap of 8 and 5 below
    // the screen, the row is 158 wide and the client area 420 by 348. A screen only 100 wide would
    // give 178, so that the row still fits.
    const int32_t clientWidth = 2 * horizontalMargin + std::max(screenWidth, rowWidth);
    const int32_t clientHeight = 2 * verticalMargin + buttonHeight + below + screenHeight;
    resizeClient(clientWidth, clientHeight);
    // Not centred: at the template's (0, 0) of its owner, which for the main window is where
    // its document area begins, under the menu and the tool bar.
    if (widget)
        if (QWidget* area = placeOf(ownerFrame))
            widget->move(area->mapToGlobal(QPoint(0, 0)));

    // The image covers the whole client area, margins included, with the screen's corner at the
    // margins. It is filled at once so that the first paint has something to copy.
    surface.reset(clientWidth, clientHeight, {horizontalMargin, verticalMargin});
    drawArea({0, 0, clientWidth, clientHeight});

    // In the example above this gives 315: the screen ends at 310 and the 5 pixels of spacing
    // follow.
    const int32_t top = clientHeight - buttonHeight - verticalMargin;
    const uint32_t style = wsChild | wsVisible | wsTabStop;
    okButton->caption = okText;
    acknowledgeButton->caption = acknowledgeText;
    if (hasAlarmIndicators) {
        // The row is laid out from the right margin: in the example «Ok» spans 252 to 327 and the
        // acknowledge button 335 to 410, which leaves the gap of 8.
        okButton->create(CForwardingButton::className, okText, style,
                         {clientWidth - rowWidth - horizontalMargin, top, clientWidth - rowWidth - horizontalMargin + buttonWidth,
                          top + buttonHeight},
                         this, idScreenDialogOk);
        acknowledgeButton->create(
            CForwardingButton::className, acknowledgeText, style,
            {clientWidth - buttonWidth - horizontalMargin, top, clientWidth - horizontalMargin, top + buttonHeight}, this,
            idAcknowledgeAlarms);
    } else {
        const int32_t left = (clientWidth - buttonWidth) / 2;
        okButton->create(CForwardingButton::className, okText, style, {left, top, left + buttonWidth, top + buttonHeight}, this,
                         idScreenDialogOk);
    }
    updateAcknowledgeButton();

    // Attached only after the buttons and the image exist. The offsets are negative because the
    // screen's corner lies inside the client area by the margins; openContextMenu takes off the
    // same margins.
    shown.attachWindow(this, -horizontalMargin, -verticalMargin);
    setWindowText(shown.title.isNull() ? shown.name : shown.title);
    setDefaultId(idScreenDialogOk);
    return true;
}

grect CScreenDialog::okPlace() const { return okButton->exists() ? okButton->windowRect() : grect{}; }

grect CScreenDialog::acknowledgePlace() const { return acknowledgeButton->exists() ? acknowledgeButton->windowRect() : grect{}; }

bool CScreenDialog::acknowledgeEnabled() const
{
    // levels is tested before shown is touched, because the screen may be gone once it was let go.
    if (!hasAlarmIndicators || !levels)
        return false;
    if (shown.hasAlarmState())
        return true;
    // Flagged in alarm: the screen stands in one of the lists of screens in alarm.
    gmutexLock lock(screensInAlarmInMenu().mutex);
    return shown.alarmLink.owner != nullptr;
}

void CScreenDialog::updateAcknowledgeButton()
{
    if (!acknowledgeButton->exists())
        return;
    const bool enable = acknowledgeEnabled();
    // This runs on each paint, so the window is touched only when its state really changes.
    if (acknowledgeButton->isEnabled() != enable)
        acknowledgeButton->enableWindow(enable);
}

// ---- drawing ----

gcolour CScreenDialog::backgroundColour() const
{
    if (shown.background.given)
        return rgbColour(shown.background.red, shown.background.green, shown.background.blue);
    return paletteColour(widget ? widget->palette() : gqtLayer::palette(), gsystemColour::buttonFace);
}

void CScreenDialog::drawArea(const grect& area)
{
    // Once the screen was let go there is nothing to draw it from.
    if (levels)
        surface.drawScreen(shown, area, backgroundColour());
}

void CScreenDialog::OnPaint(gdeviceContext& dc, const grect& area)
{
    updateAcknowledgeButton();
    auto* qtContext = dynamic_cast<gqtDeviceContext*>(&dc);
    if (!qtContext || surface.image().isNull())
        return;
    // The part asked for is cut to the image, and the same pixel coordinates serve as source and
    // destination since the image matches the client area.
    const QRect asked = toQRect(area) & surface.image().rect();
    if (!asked.isEmpty())
        qtContext->painter().drawImage(asked.topLeft(), surface.image(), asked);
}

void CScreenDialog::redraw(const grect* area)
{
    // A null area means the whole client area. The image is brought up to date before the repaint
    // is asked for, because OnPaint copies the image and does not draw the screen.
    const grect all{0, 0, surface.width(), surface.height()};
    drawArea(area ? *area : all);
    invalidate(area);
}

void CScreenDialog::OnTimer(uint32_t timerId)
{
    if (surface.onTimer(timerId))
        updateAcknowledgeButton();
}

// ---- the window ----

void CScreenDialog::activate() { bringToFront(); }

void CScreenDialog::setRedraw(bool on)
{
    if (widget)
        widget->setUpdatesEnabled(on);
}

gwindowHandle CScreenDialog::createControlButton(gwindowDefinition& control, const grect& place, bool visible)
{
    std::unique_ptr<CScreenControlButton> made = createScreenControlButton(*this, control, place, visible);
    if (!made)
        return noWindow;
    // The handle is read before the move, which leaves made empty.
    const gwindowHandle h = made->handle();
    controlButtons.push_back(std::move(made));
    return h;
}

void CScreenDialog::showControlButton(gwindowDefinition& control, bool visible)
{
    for (auto& b : controlButtons)
        if (b->control() == &control)
            b->showWindow(visible ? swShow : swHide);
}

void CScreenDialog::destroyControlButtons()
{
    // Enter goes back to «Ok», since the control it would have run is about to lose its window.
    if (defaultCtl)
        setDefaultId(idScreenDialogOk);
    defaultCtl = nullptr;
    // The windows go now; the objects stay until the run is over, as one may be inside its own
    // click (its control closed the station).
    for (auto& b : controlButtons)
        b->destroyWindow();
}

void CScreenDialog::setDefaultControl(gwindowDefinition* control)
{
    defaultCtl = control;
    // Id 1 belongs to neither of the dialog's own buttons, so Enter reaches OnOK instead of «Ok».
    // That button is repainted because it loses its default frame.
    setDefaultId(1);
    okButton->invalidate();
}

void CScreenDialog::OnOK()
{
    // The base class is not called, so the dialog stays open even when nothing is run. The level
    // is checked at each press, as the signed-on user may have changed since the control took the
    // focus.
    if (!defaultCtl || !levels || !defaultCtl->isAllowed(*levels))
        return;
    defaultCtl->press();
    // Last on purpose: the control may close the station, after which neither it nor the screen
    // may be touched.
    defaultCtl->run();
}

// ---- keys and the menu ----

bool CScreenDialog::handleKey(uint32_t key, int64_t message)
{
    const bool shift = gqtLayer::shiftKeyDown();
    const bool control = isModifierKeyDown(vkControl);
    // The keyboard gives no point, so the menu opens at client point (5, 5), and the same point is
    // passed in both desktop and client coordinates.
    if (message == forwardedContextMenu || (key == vkF10 && shift)) {
        if (widget) {
            const QPoint desktop = widget->mapToGlobal(QPoint(5, 5));
            openContextMenu({desktop.x(), desktop.y()}, {5, 5});
        }
        return true;
    }
    if (key == vkF4 && !shift && !control) {
        // As the button, whose command tells a level that does not suffice; without the
        // button the screen decides alone.
        if (!runCommand(idAcknowledgeAlarms))
            acknowledge();
        return true;
    }
    // F2 and F4 are taken only without Shift and Ctrl; other combinations return false and are
    // left to the caller.
    if (key == vkF2 && !shift && !control) {
        showNextInAlarm();
        return true;
    }
    return false;
}

bool CScreenDialog::OnKeyDown(uint32_t key, uint32_t, uint32_t) { return handleKey(key, forwardedKeyDown); }

void CScreenDialog::openContextMenu(gpoint desktop, gpoint client)
{
    if (!levels)
        return;
    // The menu is not modal and outlives this call, so the dialog holds it until the next one
    // replaces it or the dialog ends.
    lastMenu =
        showScreenContextMenu(screenMenuPopup, this, desktop, shown, {client.x - horizontalMargin, client.y - verticalMargin});
}

void CScreenDialog::OnContextMenu(gpoint screenAt)
{
    if (!widget)
        return;
    const QPoint client = widget->mapFromGlobal(QPoint(screenAt.x, screenAt.y));
    openContextMenu(screenAt, {client.x(), client.y()});
}

void CScreenDialog::acknowledge()
{
    // The screen checks the user's level itself.
    if (levels)
        shown.acknowledgeAlarms();
}

void CScreenDialog::showNextInAlarm()
{
    gscreen* other = getNextScreenInAlarm();
    // With no other screen in alarm the dialog simply stays open.
    if (!other || other == &shown)
        return;
    next = other;
    endDialog(1);
}

int64_t CScreenDialog::OnMessage(gwindowMessage& message)
{
    switch (message.message) {
    case msgPaletteChanged: redraw(nullptr); return 1;
    case msgCloseScreenView:
        // The station is closing: the screen goes once this returns, so it is let go now.
        if (levels)
            shown.detachWindow();
        // Clearing levels makes later paints, commands and finishRun leave the screen alone, and
        // clearing next keeps the caller from opening another screen after the close.
        levels = nullptr;
        next = nullptr;
        endDialog(1);
        return 1;
    case msgForwardedKey: return handleKey(static_cast<uint32_t>(message.wParam), message.lParam) ? 1 : 0;
    case msgRedrawAreas:
        // A message without the expected payload queues nothing but still counts as handled.
        if (auto* areas = dynamic_cast<gchangedAreasPayload*>(message.payload.get()))
            surface.queue(areas->value);
        return 1;
    case msgRedrawQueuedAreas:
        surface.drawQueued();
        updateAcknowledgeButton();
        return 1;
    case msgCheckControls:
        if (levels)
            shown.updateControlAccess();
        return 1;
    default: return gdialog::OnMessage(message);
    }
}

void CScreenDialog::bindCommands()
{
    onCommand(idScreenDialogOk, [this] { endDialog(1); });
    onCommand(idAcknowledgeAlarms, [this] { acknowledge(); });
    onUpdate(idAcknowledgeAlarms, [this](gcommandUi& ui) {
        const bool possible = acknowledgeEnabled();
        if (levels)
            enableForAction(ui, possible, *levels, actionAcknowledge);
        else
            ui.enable(false);
    });
    onCommand(idNextAlarm, [this] { showNextInAlarm(); });
    onUpdate(idNextAlarm, [](gcommandUi& ui) { ui.enable(hasScreenInAlarm()); });
    // The screen is asked for at each command: once it was let go the function gives null and the
    // register commands do nothing.
    bindRegisterCommands(*this, [this]() -> gscreen* { return levels ? &shown : nullptr; });
}
