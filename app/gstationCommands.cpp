#include "app/gstationCommands.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/gconsoleWindows.h"
#include "base/gregistryKey.h"
#include "base/gstationPath.h"
#include "base/plog.h"
#include "definition/gstationState.h"
#include "network/glinkSession.h"
#include "network/gremoteStationView.h"
#include "platform/file.h"
#include "platform/messagebox.h"
#include "platform/termination.h"
#include "platform/uithread.h"
#include "screens/gscreen.h"
#include "screens/gscreenWindows.h"
#include "script/sclThreadTask.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "ui/qt/waitcursor.h"
#include "ui/windows/mainFrame.h"

namespace {
enum : int {
    textCloseStation = 117,
    textCloseStationAndQuit = 118,
    textStationNotFound = 41199,
    textStationOpened = 59020,
    textOpenStationTitle = 57653,
    textNotAStation = 57735,
    textRefusedAtLine = 59355,
    textRefusedAtLineNoWord = 59356,
    textRefused = 59357,
    textRefusedNoWord = 59358,
    textReopeningPrevious = 59811,
    textStationKept = 59946,
    textStationReopened = 59947,
    textStationLost = 59948,
    textFileDefinesNothing = 59949,
    textNotAStationBecause = 60224,
    textKeptByTheOperator = 60528,
    textUnknownCommand = 60529,
    textKeptForTheEnd = 60709,
};

// A whole line given as a name must not flood the journal line; its start says enough.
constexpr int32_t wordShownLength = 120;

const char recentSection[] = "Recent File List";

// The text with every two-character placeholder (the "%s" or "%1" of texts that predate the
// "^1" convention) replaced by the value.
gstr fillPlaceholder(int textId, const char* placeholder, const gstr& value)
{
    gstr pattern;
    pattern.loadString(textId);
    gstr text("");
    const char* p = pattern.c_str();
    for (const char* at = std::strstr(p, placeholder); at; at = std::strstr(p, placeholder)) {
        text.append(p, static_cast<int32_t>(at - p));
        text.append(value);
        p = at + 2;
    }
    text.append(p);
    return text;
}

// What the box says of a refused file: why, when the file is refused as a whole (what the path
// names, its size), which its reader cannot mend; a fault at a line is for the journal.
gstr refusalReason(int result)
{
    const gstationReadFault& fault = lastStationReadFault();
    return result != stationResult::cannotOpen && fault.concernsTheWholeFile() ? stationFaultMeaning(fault) : gstr();
}

// The box only says that the file is refused; the journal keeps why, for whoever wrote it.
// Answers the line it wrote.
gstr journalReadFault(const gstr& path, const gstationReadFault& fault)
{
    const bool atLine = fault.line > 0;
    const bool withWord = !fault.text.isEmpty();
    gstr word = fault.text;
    if (word.length > wordShownLength) {
        word.setLength(wordShownLength);
        word.append("\x85"); // an ellipsis, in the system's code page
    }
    gstr pattern;
    pattern.loadString(atLine ? (withWord ? textRefusedAtLine : textRefusedAtLineNoWord)
                              : (withWord ? textRefused : textRefusedNoWord));
    gstr meaning = stationFaultMeaning(fault);
    gstr text;
    if (atLine) {
        gstr line;
        line.appendInteger(fault.line);
        text.appendFormat(pattern, path, line, meaning, word);
    } else {
        text.appendFormat(pattern, path, meaning, word);
    }
    // A refused file is a failure of the operator's input, journaled red like a device failure.
    plog::write(text, plogKind::fault, plogWindow::shown, plogReach::local);
    return text;
}

gstr fileTitle(const gstr& path)
{
    gstr title = gstationPath::fileName();
    return title.isEmpty() ? path : title;
}
}

std::optional<gshellCommand> parseShellCommand(const gstr& text)
{
    static const struct {
        const char* prefix;
        gshellCommand::kind mode;
    } commands[] = {{"[open(\"", gshellCommand::open}, {"[test(\"", gshellCommand::test}};
    constexpr int32_t prefixLength = 7;
    for (const auto& c : commands) {
        if (text.length < prefixLength || std::memcmp(text.data, c.prefix, prefixLength) != 0)
            continue;
        const char* start = text.data + prefixLength;
        const char* quote = static_cast<const char*>(std::memchr(start, '"', static_cast<size_t>(text.length - prefixLength)));
        // An empty path names no file: nothing to open, and the open station must not close for it.
        if (!quote || quote == start)
            return std::nullopt;
        gshellCommand command;
        command.mode = c.mode;
        command.path.assign(start, static_cast<int32_t>(quote - start));
        return command;
    }
    return std::nullopt;
}

// The modal screens of the last opening. Their dialogs wait for the operator: run inside the
// command that opened the station, they would hold its outcome and every command after it until
// the operator closes them. They run from the user-interface thread's events once no command
// runs; a command served meanwhile (the loop of their dialog handles events) may close the
// station, which closes them, and then nothing more of that opening shows.
struct gstationCommands::modalScreens {
    gstationCommands* owner = nullptr;
    std::vector<gscreen*> screens;
    int32_t opening = 0; // the local station's opening they belong to
    bool posted = false;
    gmodalScreensRunner previous;

    static void post(const std::shared_ptr<modalScreens>& later)
    {
        if (later->screens.empty() || later->posted)
            return;
        later->posted = true;
        std::weak_ptr<modalScreens> weak = later;
        guiThread::current().post([weak] {
            if (std::shared_ptr<modalScreens> still = weak.lock()) {
                still->posted = false;
                still->show();
            }
        });
    }

    void show()
    {
        // A command in progress posts them again as it ends.
        if (!owner || owner->depth > 0)
            return;
        const std::vector<gscreen*> shown = std::exchange(screens, {});
        for (gscreen* screen : shown) {
            if (!gstationIsOpen || getLocalStationOpening() != opening)
                return;
            screen->show();
        }
    }
};

// Marks a station command in progress; the outermost one, as it ends, runs what waited for it.
class gstationCommands::commandScope {
public:
    explicit commandScope(gstationCommands& owner) : owner(owner) { ++owner.depth; }
    ~commandScope()
    {
        // The drain runs as part of this command, so what it runs defers in its turn.
        if (owner.depth == 1) {
            while (!owner.deferred.empty()) {
                std::function<void()> work = std::move(owner.deferred.front());
                owner.deferred.pop_front();
                work();
            }
        }
        if (--owner.depth == 0)
            modalScreens::post(owner.screensLater);
    }
    commandScope(const commandScope&) = delete;
    commandScope& operator=(const commandScope&) = delete;

private:
    gstationCommands& owner;
};

// A wait for the operator inside a command: whoever waits for the commands hears of it.
class gstationCommands::operatorWait {
public:
    explicit operatorWait(gstationCommands& owner) : owner(owner)
    {
        ++owner.operatorWaits;
        owner.tellWaiters();
    }
    ~operatorWait() { --owner.operatorWaits; }
    operatorWait(const operatorWait&) = delete;
    operatorWait& operator=(const operatorWait&) = delete;

private:
    gstationCommands& owner;
};

gstationCommands::gstationCommands(gconsoleWindows& windows) : windows(windows), screensLater(std::make_shared<modalScreens>())
{
    screensLater->owner = this;
    std::weak_ptr<modalScreens> weak = screensLater;
    screensLater->previous = installModalScreensRunner([weak](std::vector<gscreen*> screens) {
        std::shared_ptr<modalScreens> later = weak.lock();
        if (!later)
            return;
        later->screens = std::move(screens);
        later->opening = getLocalStationOpening();
        modalScreens::post(later);
    });
}

gstationCommands::~gstationCommands()
{
    installModalScreensRunner(std::move(screensLater->previous));
    screensLater->owner = nullptr;
}

void gstationCommands::whenIdle(std::function<void()> work, std::function<void()> tellWaiting)
{
    int32_t ticket = 0;
    if (tellWaiting) {
        ticket = nextTicket++;
        waiters.push_back({ticket, std::move(tellWaiting)});
    }
    auto run = [this, ticket, work = std::move(work)] {
        work();
        std::erase_if(waiters, [ticket](const waiter& w) { return w.ticket == ticket; });
    };
    if (depth > 0) {
        deferred.push_back(std::move(run));
        if (operatorWaits > 0)
            tellWaiters();
        return;
    }
    commandScope scope(*this);
    run();
}

void gstationCommands::tellWaiters()
{
    for (waiter& w : waiters)
        if (w.tell)
            std::exchange(w.tell, {})();
}

int gstationCommands::openStation(const gfileName& file, closing how, requester who)
{
    commandScope scope(*this);
    outcome = gstr("");
    // Nobody is asked to retry a file that does not open when nobody may be waiting.
    const unreadableFile unreadable = who == requester::operatorAtConsole ? unreadableFile::askTheUser : unreadableFile::report;
    gstr path(platformFile::absolutePath(std::string(file.path.c_str(), static_cast<size_t>(file.path.length))).c_str());
    gstr previous;
    if (gstationIsOpen) {
        const gstr running = gstationPath::get();
        // The running station stays unless the file at least looks like one.
        int32_t blocks = 0;
        if (int result = checkStationFile(path, &blocks, unreadable); result != stationResult::opened) {
            journalRefusal(path, result);
            return tellRefusal(path, file, result, refusalReason(result), running, supervision::kept, who);
        }
        // A file that defines nothing would leave nothing supervised: that question is the
        // close question, and the running station stays unless the operator says Yes.
        const bool asked = blocks == 0 && how == closing::ask;
        if ((asked && !askToOpenEmptyStation(path, running)) || !makeWay(how, asked)) {
            // A question that the console's end closed was answered by nobody.
            outcome.appendFormat(gstr::loaded(terminationSignalled() ? textKeptForTheEnd : textKeptByTheOperator), path,
                                 gfileName(running).name);
            if (who == requester::commandSocket)
                plog::write(outcome, plogKind::ordinary, plogWindow::shown, plogReach::local);
            return keptOpen;
        }
        previous = running;
        windows.updateTitle();
    }
    auto loading = windows.showLoadingWindow();
    int result = stationResult::opened;
    {
        // The file is read on this thread: the cursor tells that the console works meanwhile.
        gwaitCursor busy;
        result = openStationFile(path, unreadable);
    }
    if (result == stationResult::opened) {
        addRecent(path);
        windows.updateTitle();
        windows.refreshNetworkWindow();
        outcome.appendFormat(gstr::loaded(textStationOpened), path);
        return opened;
    }
    if (result != stationResult::cannotOpen)
        destroyStationModel();
    journalRefusal(path, result);
    // Taken before the station that closed for the file is read again.
    const gstr why = refusalReason(result);
    const gstr refusal = outcome;
    loading.reset();
    // The station closed for a file that failed deeper than its look comes back at once,
    // before the operator is told: supervision never waits for a box to be answered.
    supervision after = supervision::none;
    if (!previous.isEmpty())
        after = !(previous == path) && reopenStation(previous, who) ? supervision::reopened : supervision::lost;
    outcome = refusal;
    return tellRefusal(path, file, result, why, previous, after, who);
}

bool gstationCommands::reopenStation(const gstr& previous, requester who)
{
    if (openStation(gfileName(previous), closing::ask, who) != opened)
        return false;
    gstr text;
    text.appendFormat(gstr::loaded(textReopeningPrevious), previous);
    plog::write(text, plogKind::ordinary, plogWindow::shown, plogReach::local);
    return true;
}

bool gstationCommands::askToOpenEmptyStation(const gstr& path, const gstr& running)
{
    gstr question;
    question.appendFormat(gstr::loaded(textFileDefinesNothing), path, gfileName(running).name);
    operatorWait answering(*this);
    return showMessage(question.c_str(), messageStyle::yesNo | messageStyle::iconExclamation | messageStyle::defaultButton2) ==
           messageAnswer::yes;
}

bool gstationCommands::makeWay(closing how, bool asked)
{
    if (how == closing::ask)
        return (asked ? closeAskedStation() : confirmAndCloseStation(0)) != 0;
    notifyStationClosing();
    if (!windows.runClosingDialog())
        endRemainingTasks(true);
    closeStation();
    windows.refreshNetworkWindow();
    return true;
}

void gstationCommands::journalRefusal(const gstr& path, int result)
{
    gstationReadFault fault = lastStationReadFault();
    // A file that did not open is refused for the reason the system gave, not for a word of it.
    if (result == stationResult::cannotOpen)
        fault.text = gstr();
    outcome = journalReadFault(path, fault);
}

int gstationCommands::tellRefusal(const gstr& path, const gfileName& file, int result, const gstr& why, const gstr& station,
                                  supervision after, requester who)
{
    // What the operator must know next: whether a station is still supervised.
    const int said = after == supervision::kept       ? textStationKept
                     : after == supervision::reopened ? textStationReopened
                     : after == supervision::lost     ? textStationLost
                                                      : 0;
    if (who != requester::operatorAtConsole) {
        if (said) {
            outcome.append("\xA0; "); // a no-break space, in the system's code page
            outcome.appendFormat(gstr::loaded(said), gfileName(station).name);
        }
        return notOpened;
    }
    gstr text;
    uint32_t style = messageStyle::ok;
    if (result == stationResult::cannotOpen) {
        // The reader's own box said why the file did not open; this one says what it means.
        text.appendFormat(gstr::loaded(textStationNotFound), path);
        style |= messageStyle::iconExclamation;
    } else if (!why.isEmpty()) {
        text.appendFormat(gstr::loaded(textNotAStationBecause), file.path, why);
    } else {
        text = fillPlaceholder(textNotAStation, "%1", file.path);
    }
    if (said) {
        text.append("\n\n");
        text.appendFormat(gstr::loaded(said), gfileName(station).name);
    }
    operatorWait answering(*this);
    showMessage(text.c_str(), style);
    return notOpened;
}

bool gstationCommands::askToCloseStation(int quit)
{
    commandScope scope(*this);
    gstr path = gstationPath::get();
    gstr question = fillPlaceholder(quit ? textCloseStationAndQuit : textCloseStation, "%s", fileTitle(path));
    // A yes-or-no question, answered Oui or Non.
    operatorWait answering(*this);
    return showMessage(question.c_str(), messageStyle::yesNo | messageStyle::iconExclamation) == messageAnswer::yes;
}

void gstationCommands::closeStationUnasked()
{
    commandScope scope(*this);
    notifyStationClosing();
    closeStation();
}

int gstationCommands::confirmAndCloseStation(int quit)
{
    commandScope scope(*this);
    if (!askToCloseStation(quit))
        return 0;
    return closeAskedStation();
}

int gstationCommands::closeAskedStation()
{
    windows.repaintMainWindow();
    if (!windows.runClosingDialog()) {
        // Tasks that outlived the closing window: the operator is asked whether to force them.
        operatorWait answering(*this);
        if (!endRemainingTasks(false))
            return 0;
    }
    // Only now is the close decided: viewers are never told of a close the operator refused.
    notifyStationClosing();
    closeStation();
    windows.refreshNetworkWindow();
    return 1;
}

bool gstationCommands::endRemainingTasks(bool force)
{
    if (sclThreadTask::queryQuit(force ? 1 : 0))
        return true;
    // The operator answered No: the tasks run on, and their quit request was withdrawn.
    if (!force && sclThreadTask::mayStart())
        return false;
    // Forced tasks outlived the forced wait: the station must not be destroyed under them.
    sclThreadTask::runningTaskCount().waitForZero(gtimeout::forever);
    return true;
}

bool gstationCommands::OnDDECommand(const gstr& text)
{
    commandScope scope(*this);
    std::optional<gshellCommand> command = parseShellCommand(text);
    if (!command) {
        gstr line = text;
        if (line.length > wordShownLength) {
            line.setLength(wordShownLength);
            line.append("\x85"); // an ellipsis, in the system's code page
        }
        outcome = gstr("");
        outcome.appendFormat(gstr::loaded(textUnknownCommand), line);
        plog::write(outcome, plogKind::fault, plogWindow::shown, plogReach::local);
        return false;
    }
    openStation(gfileName(command->path), command->mode == gshellCommand::open ? closing::ask : closing::force,
                requester::commandSocket);
    return true;
}

void gstationCommands::OnOpenStation()
{
    commandScope scope(*this);
    gfileName file;
    gstr title;
    title.loadString(textOpenStationTitle);
    bool chosen = false;
    {
        operatorWait choosing(*this);
        chosen = file.browse(gfileName::browseOpen, gfileName::stationFile, title);
    }
    if (chosen)
        openStation(file);
}

void gstationCommands::OnCloseStation()
{
    commandScope scope(*this);
    if (confirmAndCloseStation(0))
        windows.updateTitle();
}

void gstationCommands::OnOpenRecentStation(int index)
{
    commandScope scope(*this);
    if (index < 0 || static_cast<size_t>(index) >= recent.size())
        return;
    // The list may change while the operator is asked; keep the entry's own text.
    gstr path = recent[static_cast<size_t>(index)];
    if (openStation(gfileName(path)) == notOpened)
        removeRecent(path);
}

CStationCommands gstationCommands::frameHooks()
{
    CStationCommands hooks;
    hooks.openStation = [this] { OnOpenStation(); };
    hooks.closeStation = [this] { OnCloseStation(); };
    hooks.openRecentStation = [this](int index) { OnOpenRecentStation(index); };
    hooks.recentStationCount = [this] { return static_cast<int>(recent.size()); };
    hooks.recentStationPath = [this](int index) {
        return index >= 0 && index < static_cast<int>(recent.size()) ? recent[static_cast<size_t>(index)] : gstr();
    };
    hooks.openStationFile = [this](const gstr& path) { return openStation(gfileName(path)); };
    hooks.confirmAndCloseStation = [this](int quit) { return confirmAndCloseStation(quit); };
    hooks.askToCloseStation = [this](int quit) { return askToCloseStation(quit); };
    hooks.closeStationUnasked = [this] { closeStationUnasked(); };
    return hooks;
}

void gstationCommands::loadRecentStations()
{
    recent.clear();
    gregistryKey section = gregistryKey::profileSection(gstr(recentSection));
    for (int i = 1; i <= recentCount; ++i) {
        gstr name("File");
        name.appendInteger(i);
        gstr path = section.readString(name, gstr());
        if (!path.isEmpty())
            recent.push_back(path);
    }
}

void gstationCommands::addRecent(const gstr& path)
{
    std::erase(recent, path);
    recent.insert(recent.begin(), path);
    if (recent.size() > recentCount)
        recent.resize(recentCount);
    saveRecent();
}

void gstationCommands::removeRecent(const gstr& path)
{
    std::erase(recent, path);
    saveRecent();
}

// Written at each change, so that a console that is killed still remembers its stations.
void gstationCommands::saveRecent() const
{
    gregistryKey section = gregistryKey::profileSection(gstr(recentSection));
    for (int i = 1; i <= recentCount; ++i) {
        gstr name("File");
        name.appendInteger(i);
        if (static_cast<size_t>(i) <= recent.size())
            section.writeString(name, recent[static_cast<size_t>(i - 1)]);
        else
            section.deleteValue(name);
    }
}
