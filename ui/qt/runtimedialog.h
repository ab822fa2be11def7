#pragma once
// The window of the dialogs that programs describe at run time (platform/dialogpresenter.h):
// each control of the form becomes a widget at its rectangle, in the default GUI font. The
// window tells its controls apart by role and id alone.
//
// Rules it keeps while it shows:
// - the buttons of role button are enabled only while every field that must hold text holds
//   some, every radio group that needs a choice has one and every list or combo box that
//   needs a selection has one;
// - a real-number field takes only control characters, digits, "+-eE" and the user's decimal
//   separator, an integer field control characters, digits and "+-"; anything else is dropped
//   with a beep;
// - a pressed button (other than the cancel button) disables the window under the wait cursor
//   until the owner answers with update or close; a double click in a list presses button 1
//   while that button exists and may be pressed;
// - the cancel button, Escape, the close box and the owner found gone (asked at the start and
//   every 500 ms) close the window, and the session hears it once (cancelled). A dialog without
//   a cancel button has no close box and ignores Escape: only a button or its owner ends it;
// - a drop-down menu's list opens as wide as its widest entry.
// The presenter opens no window while the application has no main window: the owner then
// hears that nothing shows.
#include <cstdint>
#include <map>
#include <memory>

#include <QDialog>
#include <QPointer>

#include "platform/dialogpresenter.h"
#include "platform/dialogunits.h"

class QTimer;

// Measures the default GUI font into the dialog units; on the user-interface thread, once the
// Qt layer started.
void readDialogFontMetrics();

class QComboBox;

class CScriptDialogWindow : public QDialog {
public:
    CScriptDialogWindow(const gdialogForm& form, gdialogSession& session);
    ~CScriptDialogWindow() override;

    // The owner's answers: the values shown, the window taking input again, the buttons
    // checked and the focus on the form's focus item.
    void update(const gdialogForm& form);
    // The owner's close: the session hears nothing.
    void closeQuietly();

    // Enables the buttons of role button while every control that needs content has it, and
    // takes notice of the controls' changes again.
    void updateOkButtons();
    // Changes to the controls check nothing until the next updateOkButtons: the values that
    // the owner puts in one by one are not the user's.
    void suspendChecks();
    // The focus to the item's main control (a radio group: its checked option, else its
    // first), its whole text selected in a field; nothing when the item has no such control.
    void focusItem(int32_t item);
    // The arrow cursor and the window enabled again after a press.
    void endWaiting();
    // The menu's dropped list as wide as its widest entry, a scroll bar and 5 pixels.
    void fitDropDown(QComboBox* menu);

    // The control of that role and id; null for none (labels share one id: the first).
    QWidget* control(gdialogRole role, int32_t id) const;
    // Whether the control begins a group of the dialog's keyboard navigation.
    bool startsGroup(gdialogRole role, int32_t id) const;
    // The range of the up-down control of that id (low, high); (0, 0) without one.
    std::pair<int32_t, int32_t> upDownRange(int32_t id) const;
    // A button was pressed and the owner has not answered yet.
    bool waiting() const { return holding; }
    // Closed by itself or by the owner.
    bool finished() const { return done; }
    // With a cancel button only: the close box and Escape cancel.
    bool closable() const { return hasCancel; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct entry {
        int32_t id;
        gdialogRole role;
        QWidget* widget;
        bool group;
    };
    void build(const gdialogForm& form);
    QWidget* makeControl(const gdialogControl& c, const entry* previous);
    void showValue(const gdialogControl& c, QWidget* widget);
    gdialogForm values() const;
    void controlChanged();
    void press(int32_t buttonId);
    void lookAtOwner();
    void finishByUser();

    gdialogSession& session;
    gdialogForm shownForm;
    std::vector<entry> controls;
    QTimer* ownerWatch = nullptr;
    bool holding = false;
    bool done = false;
    bool react = true;
    bool okEnabled = true; // as the buttons of role button stand
    bool hasCancel = false;
};

// The presenter that the user interface installs: windows on the user-interface thread, one
// per session.
class gqtDialogPresenter : public dialogPresenter {
public:
    gqtDialogPresenter();
    ~gqtDialogPresenter() override;

    gdialogMetrics metrics() override;
    int32_t textWidth(const std::string& text, bool prefix) override;
    gsize wrappedTextSize(const std::string& text, int32_t width) override;
    bool open(const gdialogForm& form, gdialogSession& session) override;
    void update(gdialogSession& session, const gdialogForm& form) override;
    void close(gdialogSession& session) override;

    // The window that shows the session's dialog; null when none does.
    CScriptDialogWindow* windowOf(const gdialogSession& session) const;

private:
    std::map<const gdialogSession*, QPointer<CScriptDialogWindow>> windows;
};
