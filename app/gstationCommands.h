#pragma once
// The station commands: the only road by which the user interface opens and closes the
// console's own station (the menu, the recent stations, the command line, a dropped file, the
// main window's close and the shell's commands on the command socket).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/gfileName.h"
#include "base/gstr.h"

class gconsoleWindows;
struct CStationCommands;

// A shell command: [open("path")] opens after the operator agreed to close the open station;
// [test("path")] closes it without asking, forcing its script tasks to end.
struct gshellCommand {
    enum kind { open, test };
    kind mode = open;
    gstr path;
};
// Nothing when the text is no such command: another word or letter case, no closing quote,
// or an empty path.
std::optional<gshellCommand> parseShellCommand(const gstr& text);

class gstationCommands {
public:
    // Results of openStation.
    enum : int { opened = 0, keptOpen = -1, notOpened = -2 };

    static constexpr int recentCount = 4;

    // Installs the runner of the modal screens that an opening shows (screens/gscreenWindows.h):
    // they show once no station command runs, and only while that station is still open.
    explicit gstationCommands(gconsoleWindows& windows);
    ~gstationCommands();
    gstationCommands(const gstationCommands&) = delete;
    gstationCommands& operator=(const gstationCommands&) = delete;

    // How an open station makes way for another: the operator is asked, or (a shell's test
    // command) it closes without a question, its script tasks forced to end.
    enum class closing { ask, force };
    // Who asked for the station. The operator at the console (the menu, a recent station, a
    // dropped file) is told of a refused file in a box; a start from the command line and a
    // request of the command socket are unattended: nothing waits for a person, the refusal is
    // journaled and kept as the outcome (lastOutcome), which the command line writes on the
    // standard error stream and the socket answers.
    enum class requester { operatorAtConsole, commandLine, commandSocket };
    // Opens the file as the console's station, closing the open one first. A file that is no
    // station, or that does not open, is refused before the open one closes (it stays as it
    // was); one that is refused only once read whole brings the station that was open back at
    // once, before the refusal is told, which says whether a station is still supervised. Every
    // refusal is journaled with the path and why. A file that defines nothing replaces the open
    // station only when the operator says so (asked in place of the close question; the shell's
    // test command is not asked). The path may be relative; the station keeps its absolute form.
    int openStation(const gfileName& file, closing how = closing::ask, requester who = requester::operatorAtConsole);
    // What the last openStation or shell command came to, in one line (system's code page): the
    // journal's line of the opening, or of the refusal with what became of the open station.
    const gstr& lastOutcome() const { return outcome; }
    // Asks the operator (quit: with the words of leaving the program), ends the script tasks
    // and closes the station: 1 closed, 0 it stays open.
    int confirmAndCloseStation(int quit);
    // A shell command of the command socket: false when the line is no command (journaled);
    // an accepted command may still open nothing. Either way lastOutcome says what it came to.
    bool OnDDECommand(const gstr& text);

    // The close question alone: true for OK.
    bool askToCloseStation(int quit);
    // The desktop session ends: the station closes without a question.
    void closeStationUnasked();

    void OnOpenStation();
    void OnCloseStation();
    // The recent station of that index (the command's id less the first one's).
    void OnOpenRecentStation(int index);
    // What the main frame's commands, drops and close call.
    CStationCommands frameHooks();

    // The most recent first, at most recentCount, kept in the profile's "Recent File List".
    void loadRecentStations();
    const std::vector<gstr>& recentStations() const { return recent; }

    // Runs the work now when no station command is in progress, else once the one in progress
    // ended: a command that arrives while a question or a file dialog of another is up (their
    // loops handle events) must not open or close a station under it. Whoever waits for the
    // work is told, once, through tellWaiting, when it waits for the operator: as it comes
    // while the commands wait for an answer, or as the commands begin to wait for one while it
    // waits or runs (its own question).
    void whenIdle(std::function<void()> work, std::function<void()> tellWaiting = {});
    bool busy() const { return depth > 0; }

private:
    class commandScope;
    class operatorWait;
    struct modalScreens;
    struct waiter {
        int32_t ticket;
        std::function<void()> tell; // emptied once told
    };
    // What became of the open station when a file was refused.
    enum class supervision {
        none,     // no station was open
        kept,     // refused before the close: it never stopped
        reopened, // closed for the file, and open again
        lost,     // closed for the file, and it could not be opened again
    };

    // Closes the open station as the command asks (asked: the operator agreed already): false
    // when the operator kept it.
    bool makeWay(closing how, bool asked);
    // After the close question was answered OK: 1 closed, 0 the operator kept the tasks.
    int closeAskedStation();
    // The question for a file that defines nothing: true for Yes.
    bool askToOpenEmptyStation(const gstr& path, const gstr& running);
    // Opens again the station that was closed for a file that was refused: true once it runs.
    bool reopenStation(const gstr& previous, requester who);
    // Journals why the file was refused: the journal line, kept as the outcome.
    void journalRefusal(const gstr& path, int result);
    // Tells whoever asked that the file was refused, and what became of the station:
    // notOpened. The operator gets a box; why is the reason it gives, for a file refused as a
    // whole, empty for one refused at a line, which the journal explains. An unattended request
    // gets the outcome, the journal's line followed by what became of the station.
    int tellRefusal(const gstr& path, const gfileName& file, int result, const gstr& why, const gstr& station, supervision after,
                    requester who);
    void addRecent(const gstr& path);
    void removeRecent(const gstr& path);
    void saveRecent() const;
    // Ends the script tasks after the closing window gave up on them: false when the operator
    // chose to keep them running (only asked when not forced).
    bool endRemainingTasks(bool force);
    // Tells every work waiting or running that it waits for the operator (once each).
    void tellWaiters();

    gconsoleWindows& windows;
    gstr outcome;
    std::vector<gstr> recent;
    int depth = 0;
    std::deque<std::function<void()>> deferred;
    int operatorWaits = 0;
    std::vector<waiter> waiters;
    int32_t nextTicket = 1;
    // Shared with the work posted to show them, which may outlive the commands.
    std::shared_ptr<modalScreens> screensLater;
};
