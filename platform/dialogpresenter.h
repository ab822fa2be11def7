#pragma once
// Dialogs whose content a program describes at run time, seen from the window that shows them.
// The model lays a dialog out and hands the window a form: the controls with their ids, roles,
// rectangles (client pixels), texts, entries and what each holds. The window lives on the
// user-interface thread; the owner of the dialog (a script task) waits on its own thread.
//
// The protocol: the owner opens the window, which returns at once. When the user presses a
// button, the window hands the button and the form as it stands to the session (pressed) and
// waits, disabled, until the owner answers with update (new values, the window active again,
// the focus on focusId) or close. A window that closes itself (the cancel button, the close
// box, or the owner no longer alive, asked every 500 ms) tells the session once (cancelled)
// and makes no further call. The presenter is installed by the user interface; tests install
// one that answers from a script. Texts are Windows-1252.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/drawing.h"

// What a control is to the window: which value it holds, and which buttons it enables.
enum class gdialogRole : int32_t {
    label = 0,
    separator = 1,
    realField = 2,     // must hold text
    integerField = 3,  // must hold text; with an up-down control
    passwordField = 4, // must hold text
    optionalPasswordField = 5,
    textField = 6, // must hold text
    optionalTextField = 7,
    fieldLabel = 8,
    fieldUnits = 9,
    upDown = 10,
    checkBox = 11,
    radioButton = 12, // its group needs a choice
    optionalRadioButton = 13,
    listBox = 14,       // needs a selection
    sortedListBox = 15, // needs a selection
    optionalListBox = 16,
    optionalSortedListBox = 17,
    listLabel = 18,
    comboBox = 19, // needs a selection
    optionalComboBox = 20,
    comboLabel = 21,
    button = 22,          // enabled only while every control that needs content has it
    uncheckedButton = 23, // always enabled
    cancelButton = 24,
};

// An entry of a list or combo box; data is the line's index in its item, whatever the order shown.
struct gdialogEntry {
    std::string text;
    int32_t data = 0;
};

struct gdialogControl {
    int32_t id = 0; // item number * 256 (+ n); 0xFF00 + id for the buttons; 65535 labels
    gdialogRole role = gdialogRole::label;
    grect rect;
    std::string text;
    std::vector<gdialogEntry> entries;
    int32_t low = 0; // range of an up-down control
    int32_t high = 0;
    // What it holds: a field's text; 1 for a checked box or radio button; the selected entry's
    // data + 1 for a list or combo box (0 none).
    std::string value;
    int32_t state = 0;
};

struct gdialogForm {
    std::string title;
    gsize client;
    std::vector<gdialogControl> controls;
    int32_t focusId = -1; // the control that gets the focus after an update; -1 none

    gdialogControl* find(int32_t id);
    const gdialogControl* find(int32_t id) const;
};

// The owner's side of a shown dialog. pressed and cancelled are called on the user-interface
// thread; ownerAlive there too.
class gdialogSession {
public:
    virtual ~gdialogSession() = default;
    // A button other than the cancel button (a double click in a list presses button 1).
    virtual void pressed(int32_t buttonId, const gdialogForm& values) = 0;
    virtual void cancelled() = 0;
    virtual bool ownerAlive() = 0;
};

// The units and text measures of run-time dialogs (the default GUI font).
struct gdialogMetrics {
    int32_t x = 0;         // average character width + 1
    int32_t y = 0;         // character height
    int32_t scrollBar = 0; // width of a vertical scroll bar
};

class dialogPresenter {
public:
    virtual ~dialogPresenter() = default;
    // Any thread.
    virtual gdialogMetrics metrics() = 0;
    // Width of the text on one line; with prefix an '&' marks the next character and takes no room.
    virtual int32_t textWidth(const std::string& text, bool prefix) = 0;
    // Size of the text word-wrapped at width.
    virtual gsize wrappedTextSize(const std::string& text, int32_t width) = 0;

    // User-interface thread. open returns at once: true when the window shows.
    virtual bool open(const gdialogForm& form, gdialogSession& session) = 0;
    virtual void update(gdialogSession& session, const gdialogForm& form) = 0;
    // Ends the window; the session hears nothing more from it.
    virtual void close(gdialogSession& session) = 0;

    // Installs the presenter in force (null: none); returns the previous one.
    static dialogPresenter* install(dialogPresenter* presenter);
    static dialogPresenter* current();
};

// Any thread; they run the presenter's operations on the user-interface thread. Without a
// presenter nothing shows: openDialogWindow answers false.
bool openDialogWindow(const gdialogForm& form, gdialogSession& session);
void updateDialogWindow(gdialogSession& session, const gdialogForm& form);
void closeDialogWindow(gdialogSession& session);
