#pragma once
// The message box of a running program, or of any caller whose box belongs to something that
// may go away while it shows (a remote station's link, the tasks of this computer). Whether
// that something is still there is asked before the box shows and every 500 ms while it
// shows; once it is gone the box does not show, or goes by itself, and the answer is the one
// that changes nothing: Cancel, No, or OK for a box with OK alone. A caller that asked a
// question therefore never reads a Yes or an OK that nobody gave.
//
// The box is owned by messageBoxOwner(), titled with the caption (empty: the program's own),
// and carries the icon the style names (none named, none shown). Escape answers as a box
// closed without a button does. User-interface thread.
#include <cstdint>
#include <functional>
#include <string>

#include <QMessageBox>
#include <QPointer>

#include "platform/messagebox.h"

class QWidget;

// The window a box of the console is centred on and kept above: the console's active window,
// else its modal dialog, else its main window, even while another application is in front;
// the main window alone while it owns the boxes (mainWindowOwnsMessageBoxes). Null, the
// desktop, only while the console shows no window.
QWidget* messageBoxOwner();

class CScriptMessageBox {
public:
    // stay: null for a box that stays until the user answers it.
    explicit CScriptMessageBox(std::function<bool()> stay = {});

    // Shows the box until it is answered or its owner goes (texts Windows-1252).
    messageAnswer run(const std::string& text, const std::string& caption, uint32_t style);
    // The box while run shows it; null otherwise.
    QMessageBox* box() const { return shown.data(); }

private:
    std::function<bool()> stay;
    QPointer<QMessageBox> shown;
};
