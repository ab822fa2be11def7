#pragma once
// The report of a script error that stopped a program: the message naming the program and the
// error, over the program's text with the error's place marked. The model declares it here;
// the user interface installs the presenter that shows it in its window, and tests install
// one that records. Texts are Windows-1252.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct gprogramErrorReport {
    std::optional<std::string> message; // none: the message stays empty
    std::string programText;
    // Characters from the start of programText; a position past its end stands on the last line.
    int32_t errorPosition = 0;
    // Asked on the user-interface thread every 500 ms while a shown report is up: false
    // closes it (what waits for it is being ended) and lets the caller of show go on at once,
    // whatever runs above the report on that thread. Unset: it stays until the user closes it.
    std::function<bool()> stay;
};

// What became of a report handed to the main window.
enum class reportHandOver {
    posted,      // the main window shows it when its thread comes to it
    dropped,     // the main window is gone: nothing is shown
    noWindowYet, // no main window was made yet: the report is still the caller's
};

class programErrorPresenter {
public:
    virtual ~programErrorPresenter() = default;
    // Shows the report and returns once it is closed; any thread (a worker waits while the
    // user-interface thread shows it).
    virtual void show(const gprogramErrorReport& report) = 0;
    // Hands the report to the main window and returns at once; any thread.
    virtual reportHandOver post(const gprogramErrorReport& report) = 0;

    // Installs the presenter in force (null: none); returns the previous one.
    static programErrorPresenter* install(programErrorPresenter* presenter);
    static programErrorPresenter* current();
};

// Through the installed presenter. Without one there is no report window: showProgramError
// shows the message alone in a stop box (platform/messagebox.h) and postProgramError answers
// noWindowYet.
void showProgramError(const gprogramErrorReport& report);
reportHandOver postProgramError(const gprogramErrorReport& report);
