#pragma once
// The dialog a script builds item by item and runs with DIALOG. It adds the script's side to
// the run-time dialog: the task, the bindings between items and variables, the variable that
// receives the pressed button's number and the dialog subroutine.
//
// Everything here runs on the task's thread: the window hands a pressed button and the
// controls' contents over, and onButton writes them into the variables, runs the subroutine
// and tells the window to stay (0) or to end with a result. Script errors found here (a value
// that does not suit its item) are reported through the task at the binding's statement and
// end the dialog with -2.
#include <cstdint>
#include <memory>
#include <vector>

#include "script/gruntimeDialog.h"
#include "definition/sclValue.h"
#include "script/sclVariable.h"

class gbyteStream;
class sclLinkSession;
class sclTask;

// One item that shows a variable's value.
class sclDialogBinding {
public:
    sclVariableReference variable;
    sclDialogItem* item = nullptr;  // owned by the dialog's item list
    const char* position = nullptr; // the statement that made the binding
    sclValue initialValue;          // read when the binding was made; a cancel restores it

    sclValue currentValue() const;
};

class sclDialog : public gruntimeDialog {
public:
    // Titled with the task's program name.
    explicit sclDialog(sclTask& task);

    // Appends an item bound to the variable (read at once into the binding); the item's
    // number, or -1 when the dialog is full.
    int32_t addBoundItem(std::unique_ptr<sclDialogItem> item, const sclVariableReference& variable, const char* position);

    // Lays the dialog out with the presenter's measures and shows it on this thread until it
    // ends; stop ends it early with -1.
    int32_t run(gevent* stop);

    // Puts every variable's value (and any changed lines) into the controls: 0 after reporting
    // 29 at the first binding whose value does not suit its item.
    int loadValues();
    // Whether every variable's value suits its item; 0 after reporting 29 as loadValues.
    int checkValues();
    // Gives every bound variable its value from before the dialog, and the button variable 0.
    void restoreVariables();

    // Line operations on the item bound to the variable: lineDone or the script error to
    // raise (132 or 136 when no item is bound to it).
    int32_t countLines(bool menu, const sclVariableReference& variable, bool onlyPresent, int32_t& count) const;
    int32_t getLine(bool menu, const sclVariableReference& variable, int32_t index, gstr& text) const;
    int32_t editLines(bool menu, const sclVariableReference& variable, int32_t& index, const gstr* text);
    // The item bound to the variable gets the focus if the dialog stays open; 0 when none is.
    int setErrorItem(const sclVariableReference& variable);

    // Runs the dialog on the computer the session works for, the requests numbered as the
    // remote program's call: the show request, then the subroutine here for every button
    // pressed there, and an update while it refuses the button. The DIALOG result: a button,
    // 0 cancelled there (or the link failed; nothing more is sent), -1 the program ended, -2
    // an error (29 reported before anything is sent, or after a refused button). A dialog that
    // ends otherwise than cancelled is closed there without waiting.
    int32_t runRemote(sclLinkSession& session, int32_t number);
    // Every bound variable's value, newest binding first; from 600 an int32 0 follows.
    void writeValues(gbyteStream& stream) const;
    // The same form into the variables (a value of another kind leaves its variable as it
    // was). A non-zero end word is fsocketError::badData.
    void readValues(gbyteStream& stream);
    // The focus item's number (-1 none); from 600 the line changes of every bound item,
    // newest first, and a byte 0.
    void writeUpdate(gbyteStream& stream);
    // The button ids the window of another computer answers with: 1 .. this (the "OK" it adds
    // when the dialog has no button).
    int32_t shownButtonCount() const;

    int onInit() override { return loadValues(); }
    int32_t onButton(int32_t id) override;
    bool isOwnerAlive() override;

    sclTask& task;
    bool hasButtonVariable = false;
    sclVariableReference buttonVariable;
    const char* subroutine = nullptr; // the dialog subroutine's line; null for none
    // Asked by the window every 500 ms; the task kind sets it (tasks told to end: false).
    bool (*ownerAlive)() = nullptr;

private:
    const sclDialogBinding* findBinding(const sclVariableReference& variable) const;
    void reportIllegalValue(const sclDialogBinding& binding);
    // The subroutine's interpreter state, and n set to 0 when it kept the dialog open.
    int32_t runSubroutine(int32_t& n);

    // Oldest first; every walk goes newest first, as the statements were given.
    std::vector<sclDialogBinding> bindings;
};
