#pragma once
// Dialog templates are data: the dialog's caption and size and a table of controls, all
// placed in dialog units. The window layer (ui/qt/) turns them into widgets; controls are found by id.
// Texts are UTF-8, as written in the source.
#include <cstdint>
#include <vector>

enum class gcontrolKind {
    staticText,
    edit,
    pushButton,
    defaultPushButton,
    checkBox,
    radioButton,
    groupBox,
    listBox,
    comboBox,
    custom,     // a window of a registered class, named by className
    icon,       // a system icon named by its text: "#32513" stop, "#32514" question, "#32515"
                // exclamation, "#32516" information
    spinButton, // an up arrow over a down arrow; each press is a notification (dialog.h)
};

struct gcontrolTemplate {
    gcontrolKind kind = gcontrolKind::staticText;
    uint32_t id = 0;
    const char* text = "";
    int16_t x = 0;
    int16_t y = 0;
    int16_t cx = 0;
    int16_t cy = 0;
    uint32_t style = 0; // ctl... bits below
    const char* className = nullptr;
};

struct gdialogTemplate {
    uint32_t id = 0;
    const char* caption = "";
    int16_t cx = 0;
    int16_t cy = 0;
    std::vector<gcontrolTemplate> controls;
    uint32_t style = 0; // dlg... bits below
};

// Dialog styles of the templates.
constexpr uint32_t dlgNoSystemMenu = 0x0001; // a caption without the close box
constexpr uint32_t dlgCentered = 0x0002;     // centred on its parent, or on the screen without one
// A page inside its parent dialog: no caption or frame, made hidden at the parent's top-left
// corner; Enter and Escape typed in it are the parent's.
constexpr uint32_t dlgChild = 0x0004;

// Control styles of the templates.
constexpr uint32_t ctlHidden = 0x0001; // not shown at first
constexpr uint32_t ctlDisabled = 0x0002;
constexpr uint32_t ctlTabStop = 0x0004;
constexpr uint32_t ctlGroup = 0x0008;
constexpr uint32_t ctlReadOnly = 0x0010;
constexpr uint32_t ctlPassword = 0x0020;
constexpr uint32_t ctlMultiLine = 0x0040;
constexpr uint32_t ctlRightAlign = 0x0080;
constexpr uint32_t ctlCenter = 0x0100;
constexpr uint32_t ctlSorted = 0x0200;
constexpr uint32_t ctlSunken = 0x0400;
// A combo box whose field also takes typing; a change typed there is notifyEditChanged.
constexpr uint32_t ctlEditable = 0x0800;
