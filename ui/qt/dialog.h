#pragma once
// Dialogs made from templates: widgets at the template's places in dialog units, found by
// id. The dialog manager's keys: Enter runs the command of the button that has the focus,
// else of the default id; Escape runs the command 2. The commands 1 and 2 end the dialog
// through OnOK and OnCancel.
#include <functional>
#include <map>
#include <vector>

#include "platform/dialogtemplate.h"
#include "ui/qt/window.h"

class QButtonGroup;

// Notification codes of controls (the code of a control's command)
constexpr uint32_t notifyClicked = 0;
constexpr uint32_t notifySelectionChanged = 1;
constexpr uint32_t notifyDoubleClicked = 2;
constexpr uint32_t notifyEditChanged = 0x300;
// A spin button's arrows, once per press and again while one is held.
constexpr uint32_t notifySpinUp = 0x701;
constexpr uint32_t notifySpinDown = 0x702;

class gdialog : public gwindow {
public:
    // The template must outlive the dialog.
    explicit gdialog(const gdialogTemplate& dialogTemplate, gwindow* parent = nullptr);
    ~gdialog() override;

    // Makes the dialog, runs OnInitDialog and waits until endDialog; returns its result,
    // or -1 when the dialog could not be made (a control of an unknown window class).
    // No ranked lock may be held (platform/modalGuard.h).
    int64_t doModal();
    // The same in two steps, for a dialog whose making needs a lock that its run must not
    // hold: made (OnInitDialog run) under the lock, false when it could not be made; then run
    // once the lock is released, with doModal's result.
    bool prepareModal();
    int64_t runPreparedModal();
    // Makes the dialog and shows it without waiting.
    bool createModeless();
    void endDialog(int64_t result);
    bool ended() const { return endRequested; }
    int64_t result() const { return endResult; }

    QWidget* item(uint32_t controlId) const;
    gstr itemText(uint32_t controlId) const;
    void setItemText(uint32_t controlId, const gstr& text);
    bool isChecked(uint32_t controlId) const;
    void checkItem(uint32_t controlId, bool checked);
    void enableItem(uint32_t controlId, bool enable);
    void showItem(uint32_t controlId, bool show);
    // The program's own control takes the place of the template's control of that id: its
    // place, its place in the tab order, its label's shortcut and its id. The template's
    // control is deleted. False (the widget left alone) when the dialog has no such control.
    bool replaceItem(uint32_t controlId, QWidget* widget);
    // A control's place in the dialog's client area, in pixels (empty without the control).
    grect itemRect(uint32_t controlId) const;
    void moveItem(uint32_t controlId, const grect& place);
    // The client area takes the size in pixels: a dialog keeps its template's size otherwise.
    void resizeClient(int32_t cx, int32_t cy);
    // The controls of a page (a dlgChild dialog of this one) come next in the tab order after
    // this dialog's control of that id, in their template's order.
    void tabPageAfterItem(uint32_t controlId, const gdialog& page);
    void focusItem(uint32_t controlId);
    // An edit's whole text is selected and its start scrolled into view.
    void selectItemText(uint32_t controlId);
    uint32_t defaultId() const { return defaultButton; }
    void setDefaultId(uint32_t controlId);
    // The dialog manager's handling of Enter and Escape typed in the control (null: in the
    // dialog itself); true when the key was one of them.
    bool dialogKey(int qtKey, QWidget* receiver);

    const gdialogTemplate& dialogTemplate() const { return source; }
    // The window the dialog is made over (a page: in); before the dialog is made.
    void setParentDialog(gwindow* parent) { parentWindow = parent; }
    // While modal, the dialog blocks its parent window only, as a modal dialog blocks its
    // owner: the console's other top-level windows (a port's terminal, its capture) stay
    // usable beside it. Without a parent it blocks every window. Before the dialog is made.
    void blockParentOnly() { parentOnly = true; }
    // Made over no window, the dialog is a window of its own rather than the main window's: no
    // dialog modal to the main window blocks it, and the window manager gives it the keys. Given
    // a window (the dialog it was opened from), it is kept above that one while both show,
    // even when that one is modal; it outlives that window. It is centred on the main window
    // all the same. Before the dialog is made.
    void ownWindowAbove(gwindow* window)
    {
        ownWindow = true;
        above = window;
    }

    // The dialog's or a control's mouse press: a window of its own becomes the active one.
    void clickedInside();

    // Tests answer modal dialogs: while a hook is set, doModal shows the dialog, calls the
    // hook and returns the result the hook ended the dialog with (2 when it did not).
    using modalHook = std::function<void(gdialog&)>;
    static modalHook setModalHook(modalHook hook);

protected:
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { endDialog(1); }
    virtual void OnCancel() { endDialog(2); }
    // The close box is the command 2, as Escape is.
    void OnClose() override { OnControlNotify(2, notifyClicked); }

private:
    bool build(bool modal);
    QWidget* makeControl(const gcontrolTemplate& c, QButtonGroup*& radioGroup);
    void markDefaultButton();
    void giveLabelsTheirShortcuts(const std::vector<QWidget*>& inOrder);

    const gdialogTemplate& source;
    gwindow* parentWindow;
    std::map<uint32_t, QWidget*> controls;
    uint32_t defaultButton = 1;
    bool endRequested = false;
    int64_t endResult = 0;
    bool modalRunning = false;
    bool parentOnly = false;
    bool ownWindow = false;
    gwindow* above = nullptr;
    // The window's transient parent: the window it is kept above, if it shows; raised again
    // whenever that one becomes active.
    void keepAboveWindow();
};
