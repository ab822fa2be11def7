#pragma once
// Message boxes and questions that the model asks the user. The model only declares them here;
// the user interface installs the presenter that shows them (caption "M.O.R.V.I.K."), and tests
// install one that answers from a script.
#include <cstdint>

// Buttons, icon and default button of a box, as one style word.
namespace messageStyle {
constexpr uint32_t ok = 0x0;
constexpr uint32_t okCancel = 0x1;
constexpr uint32_t abortRetryIgnore = 0x2;
constexpr uint32_t yesNoCancel = 0x3;
constexpr uint32_t yesNo = 0x4;
constexpr uint32_t retryCancel = 0x5;
constexpr uint32_t buttonsMask = 0xF;

constexpr uint32_t iconStop = 0x10;
constexpr uint32_t iconQuestion = 0x20;
constexpr uint32_t iconExclamation = 0x30;
constexpr uint32_t iconInformation = 0x40;
constexpr uint32_t iconMask = 0xF0;

constexpr uint32_t defaultButton2 = 0x100;
constexpr uint32_t defaultButton3 = 0x200;
}

// The button that closed a box; none when no box could be shown.
enum class messageAnswer : int {
    none = 0,
    ok = 1,
    cancel = 2,
    abort = 3,
    retry = 4,
    ignore = 5,
    yes = 6,
    no = 7,
};

class messagePresenter {
public:
    virtual ~messagePresenter() = default;
    // text is in the system's code page (Windows-1252). Called from any thread: a presenter that
    // needs its own thread hands the box over and waits for the answer.
    virtual messageAnswer show(const char* text, uint32_t style) = 0;

    // Installs the presenter in force (null: none); returns the previous one.
    static messagePresenter* install(messagePresenter* presenter);
};

// Shows a box through the installed presenter; without one nothing is shown and the answer is
// none, which every caller treats as the most cautious choice (Cancel, No).
messageAnswer showMessage(const char* text, uint32_t style);
