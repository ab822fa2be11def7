#pragma once
// Message boxes, questions and file choosers that the model asks the user. The model only
// declares them here; the user interface installs the presenter that shows them (caption
// "M.O.R.V.I.K."), and tests install one that answers from a script. Texts are Windows-1252;
// what a box shows of a long one is shortened with its mark (platform/shownText.h) before it
// reaches the presenter. No caller holds a ranked lock while it asks (platform/modalGuard.h).
#include <cstdint>
#include <functional>
#include <string>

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
constexpr uint32_t defaultMask = 0xF00;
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

// The caption of every message box of the program.
extern const char applicationCaption[];

struct gfileRequest {
    bool save = false;
    // Open: a file that does not exist yet may be named; the user confirms its creation.
    bool mayCreate = false;
    std::string title;
    // Pairs of a description and its patterns, each part ended by '|':
    // "Stations (*.stn)|*.stn;*.morvik-station|Tous (*.*)|*.*|"
    std::string filter;
    std::string defaultExtension; // added to a typed name without one (save)
    std::string initialPath;
    // The first filter shows only the files the user may run (and the folders).
    bool executables = false;
};

// A line of text that a program asks of the user.
struct gtextInputRequest {
    std::string caption; // empty: the input box's own
    std::string prompt;  // any length; the box grows to show it
    // Asked on the user-interface thread every 500 ms while the box shows: false closes it
    // as cancelled (the program that asked is being ended), and the asker goes on at once,
    // whatever runs above the box on that thread. Not asked again once false.
    std::function<bool()> stay;
};

// A box that belongs to something that may go away while it shows (a station's link, the
// program that asked).
struct gboundMessage {
    std::string caption; // empty: the program's own
    std::string text;
    uint32_t style = 0; // as given: no icon named, none shown
    // Asked on the user-interface thread every 500 ms while the box shows: false closes it
    // with the answer that changes nothing (Cancel, No; OK for a box with OK alone), and the
    // asker goes on at once, whatever runs above the box on that thread. Not asked again once
    // false.
    std::function<bool()> stay;
};

class messagePresenter {
public:
    virtual ~messagePresenter() = default;
    // text is in the system's code page (Windows-1252). showMessage calls it on the
    // user-interface thread when there is one, else on the asking thread.
    virtual messageAnswer show(const char* text, uint32_t style) = 0;
    // A bound box; by default show with the caption above the text, which never closes by
    // itself.
    virtual messageAnswer showBound(const gboundMessage& box);
    // Asks for a file name (Windows-1252); false when the user gives up or nobody can be asked.
    virtual bool chooseFile(const gfileRequest& request, std::string& path);
    // Asks for a text, offering text for editing; true and the edited text on OK, false when
    // cancelled, closed by stay or nobody can be asked (text unchanged).
    virtual bool askText(const gtextInputRequest& request, std::string& text);

    // Installs the presenter in force (null: none); returns the previous one.
    static messagePresenter* install(messagePresenter* presenter);
    static messagePresenter* current();
};

// The icon a style gets when it names none: exclamation for OK, OK/Cancel and
// Yes/No/Cancel, question for Yes/No, none for the others.
uint32_t completeMessageStyle(uint32_t style);

// While set, a box is owned by the program's main window rather than by the active window
// (a window that goes by itself, such as the start-up picture, must not take a box with it).
void setMainWindowOwnsMessageBoxes(bool on);
bool mainWindowOwnsMessageBoxes();

// Shows a box through the installed presenter, its style completed as above; any thread: a
// worker waits while the user-interface thread asks. Without a presenter nothing is shown
// and the answer is none, which every caller treats as the most cautious choice (Cancel, No).
messageAnswer showMessage(const char* text, uint32_t style);
// A bound box, on any thread as above.
messageAnswer showBoundMessage(const gboundMessage& box);
// The file chooser, on any thread as above.
bool chooseFileName(const gfileRequest& request, std::string& path);
// The text input, on any thread as above.
bool askTextInput(const gtextInputRequest& request, std::string& text);
