#pragma once
// The modal dialog of a screen that has no menu entry (IN_MENU NO). It takes the screen's size
// plus a margin of 7 dialog units all round, with «Ok» below the screen (centred) or, when the
// screen shows alarm registers, «Ok» and «Acquitter» side by side at the right. The whole client
// area takes the screen's background. The screen's controls are buttons inside the dialog, and
// the one that last took the focus is what Enter runs.
//
// Keys on its buttons: F4 acknowledges (the screen checks the user's level itself), F2 hands
// back the next screen in alarm and ends the dialog; the caller shows that screen, so dialogs
// follow one another and never nest through F2. Shift+F10 and the context-menu key open the
// operator's menu. Like the screen view, it keeps an image of its client area (screenSurface.h):
// posted areas are drawn into that image at most once a frame and only they are repainted.
// User-interface thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/qt/dialog.h"
#include "ui/qt/painter.h"
#include "screens/gscreenWindows.h"
#include "ui/controls/screenControlButton.h"
#include "ui/windows/screenSurface.h"

class gmenu;
class gscreen;
class gsignOnState;
class gwindowDefinition;

// Commands of the dialog's own buttons.
constexpr uint32_t idScreenDialogOk = 1158;

class CScreenDialog : public gdialog, public gscreenWindow, public gdefaultControlHost {
public:
    // Owned by the main window when there is one (parent null).
    explicit CScreenDialog(gscreen& screen, gwindow* parent = nullptr);
    ~CScreenDialog() override;

    // Runs the dialog modally; the screen is detached (its control buttons deleted) when it
    // ends. The modal result: 1 for «Ok», F2 and the close message; 2 for Escape.
    int64_t run();
    // The same in two steps: made and attached to the screen (false when it could not be
    // made), then run. A dialog made and never run lets its screen go as it ends.
    bool prepare();
    int64_t runPrepared();
    // The screen F2 chose, or null.
    gscreen* nextScreen() const { return next; }

    // gdefaultControlHost: Enter runs this control from now on, and the dialog stays open.
    void setDefaultControl(gwindowDefinition* control) override;
    gwindowDefinition* defaultControl() const { return defaultCtl; }

    bool hasAcknowledgeButton() const { return hasAlarmIndicators; }
    // Placement, pixels of the client area: the screen's top-left corner and the buttons'.
    int32_t marginX() const { return horizontalMargin; }
    int32_t marginY() const { return verticalMargin; }
    grect okPlace() const;
    grect acknowledgePlace() const;
    // "Acquitter" shows enabled while the screen is in alarm; without the level to acknowledge,
    // pressing it (or F4) says so.
    bool acknowledgeEnabled() const;

    // The key forwarded by a button (or typed on the dialog): true when it was taken.
    bool handleKey(uint32_t key, int64_t message);
    // The operator's menu at a desktop point, for the point of the client area.
    void openContextMenu(gpoint desktop, gpoint client);
    gmenu* contextMenu() const { return lastMenu.get(); }

    // gscreenWindow
    gwindowHandle handle() const override { return gwindow::handle(); }
    bool isDocumentView() const override { return false; }
    void activate() override;
    void redraw(const grect* area) override;
    void setRedraw(bool on) override;
    gwindowHandle createControlButton(gwindowDefinition& control, const grect& place, bool visible) override;
    void showControlButton(gwindowDefinition& control, bool visible) override;
    void destroyControlButtons() override;

protected:
    bool OnInitDialog() override;
    // Enter with a default control: the control runs, the dialog stays.
    void OnOK() override;
    void OnPaint(gdeviceContext& dc, const grect& area) override;
    bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void OnContextMenu(gpoint screenAt) override;
    int64_t OnMessage(gwindowMessage& message) override;
    void OnTimer(uint32_t timerId) override;

private:
    class button;

    gcolour backgroundColour() const;
    // The area (client pixels, right and bottom excluded) drawn again into the image.
    void drawArea(const grect& area);
    void updateAcknowledgeButton();
    void acknowledge();
    void showNextInAlarm();
    void bindCommands();
    // After the run: the screen let go.
    int64_t finishRun(int64_t result);

    gwindow* ownerFrame = nullptr;
    gwindowDefinition* defaultCtl = nullptr;
    int32_t horizontalMargin = 0;
    int32_t verticalMargin = 0;
    gsignOnState* levels = nullptr;
    bool hasAlarmIndicators = false;
    std::unique_ptr<button> acknowledgeButton;
    std::unique_ptr<button> okButton;
    gscreen& shown;
    gscreen* next = nullptr;
    gscreenSurface surface{*this};
    std::vector<std::unique_ptr<CScreenControlButton>> controlButtons;
    std::unique_ptr<gmenu> lastMenu;
};
