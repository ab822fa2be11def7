#include "app/consoleApp.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/gconsoleWindows.h"
#include "app/gshellRefusals.h"
#include "base/gdateTime.h"
#include "base/gregistryKey.h"
#include "base/gsettings.h"
#include "base/gsettingsStore.h"
#include "base/gsocketStream.h"
#include "base/gthreadBudget.h"
#include "base/gstrBytes.h"
#include "base/plog.h"
#include "definition/gsignOnState.h"
#include "definition/gstationBounds.h"
#include "drivers/gqlbusPorts.h"
#include "drivers/gserialLogPort.h"
#include "drivers/jserialPort.h"
#include "network/gconsoleProbe.h"
#include "network/glinkSession.h"
#include "network/gnetworkSecurity.h"
#include "network/gremoteCommandConnections.h"
#include "network/gremoteRegisterLink.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationTable.h"
#include "network/gsignOn.h"
#include "network/gstationCache.h"
#include "network/gstationImage.h"
#include "network/guser.h"
#include "platform/file.h"
#include "platform/programerror.h"
#include "platform/termination.h"
#include "platform/textcodec.h"
#include "registers/gsoundEvents.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gblinkThread.h"
#include "screens/gfontFamilies.h"
#include "script/sclMemoryAccount.h"
#include "script/sclThreadTask.h"
#include "station/gstationSequence.h"
#include "ui/qt/application.h"
#include "ui/qt/paintingThreads.h"
#include "ui/qt/qtlayer.h"
#include "ui/qt/runtimedialog.h"
#include "ui/qt/timer.h"
#include "ui/windows/helpCommands.h"
#include "ui/windows/programErrorReports.h"
#include "ui/windows/splashWindow.h"

namespace {
enum : int {
    textApplicationName = 128,
    textHelpFileName = 164,
    textEndedUnclosed = 59940,
};

// How long the orderly end after a termination signal may take before the console stops at
// once ("ExitTimeLimit", milliseconds; 0 no limit): the end docs/running.md promises within a
// second, with room for the overdue journal line (at most 0.1 s, should the journal's file
// hold it) and the process's own end: with a window thread busy for minutes, the console ends
// 0.01 to 0.03 s after the limit. The orderly end reaches its journal's close 0.02 to 0.1 s
// after the signal on the example, on a machine loaded two to three times over.
// A minute at most: an end that takes longer is better waited for as long as it takes (0).
constexpr const gsetting& exitTimeLimitSetting = setting(gsettingPlace::settings, "ExitTimeLimit");
constexpr uint32_t noExitTimeLimit = 0xFFFFFFFF;
std::atomic<uint32_t> exitTimeLimitMs{static_cast<uint32_t>(exitTimeLimitSetting.defaultValue)};

// Past the time limit the window thread is not coming back: the journal says that the console
// ends without its close. Written on the journal's file alone; no window is waited for.
void journalUnclosedEnd(int)
{
    if (!plog::isOpen())
        return;
    gstr limit;
    limit.appendInteger(static_cast<int32_t>(exitTimeLimitMs.load()));
    gstr text;
    text.appendFormat(gstr::loaded(textEndedUnclosed), limit);
    plog::write(text, plogKind::fault, plogWindow::hidden, plogReach::local);
}

// The longest help folder the console ever read; a longer value is left aside.
constexpr int32_t helpPathLimit = 260;

// Where the file types live: the merged classes key of the system the console comes from.
const char classesKey[] = "SOFTWARE\\Classes\\";
// The console's own sound scheme, under the name the sound events are looked up by.
const char soundSchemeKey[] = "AppEvents\\Schemes\\Apps\\morvik";
const char soundLabelsKey[] = "AppEvents\\EventLabels";
// What earlier versions labelled the sound events, before today's words were theirs.
const struct {
    int32_t event;
    const char* utf8;
} earlierSoundLabels[] = {
    {soundConnect, "Connexion à distance établie"},
    {soundDisconnect, "Connexion à distance terminée"},
    {soundLoseConnection, "Connexion à distance rompue"},
    {soundTimeout, "Défaut de communications sur port série"},
};

CConsoleApp* theApp = nullptr;

CConsoleApp::stepObserver& observer()
{
    static CConsoleApp::stepObserver instance;
    return instance;
}

gregistryKey keyAt(const std::string& path, registryHive hive) { return gregistryKey::atPath(gstr(path.c_str()), hive); }
}

// What the command socket's thread shares with the user-interface thread, which may still have
// its posted lines after the socket stopped serving.
struct CConsoleApp::shellServing {
    std::atomic<bool> alive{true};
    gshellRefusals refusals;
};

namespace {
constexpr int textWaitingForOperator = 60564;
constexpr int textNotRunAtEnd = 60565;
// A whole line given as a command must not flood the journal line; its start says enough.
constexpr int32_t commandShownLength = 120;

void journalRefusals(const std::vector<gstr>& lines)
{
    for (const gstr& line : lines)
        plog::write(line, plogKind::fault, plogWindow::shown, plogReach::local);
}
}

// The sequences. A service adds its step on the line where its turn comes; the comments hold
// the places of the services that do not exist yet.

std::span<const CConsoleApp::startStep> CConsoleApp::startSteps()
{
    static const std::vector<startStep> steps = {
        {"singleInstance", [](CConsoleApp& app) { return app.claimSingleInstance(); }},
        // What a console killed in the middle of a write left; a writer at work keeps its own.
        {"removeUnfinishedFiles",
         [](CConsoleApp&) {
             removeUnfinishedUserStore();
             removeUnfinishedCacheFiles();
             return true;
         }},
        {"quitOnTerminationSignals",
         [](CConsoleApp& app) {
             app.watchingSignals =
                 watchTerminationSignals([&app](int) { app.requestQuit(); }, {exitTimeLimitMs.load(), journalUnclosedEnd});
             // Before the journal opens: said on the standard error stream.
             if (!app.watchingSignals)
                 journalRefusedThread(threadUse::signalWatch);
             else
                 threadStarted(threadUse::signalWatch);
             return true;
         }},
        // Before the first setting is read: a store that another program holds, or that a full
        // disk keeps from being read, is waited for a bounded time, and the wait said at once.
        {"waitForSettingsStore",
         [](CConsoleApp& app) {
             waitForSettingsStore([&app] { return app.quitRequested(); });
             return true;
         }},
        {"registerLongFileExtensions",
         [](CConsoleApp&) {
             registerLongFileExtension(".stn", ".morvik-station");
             registerLongFileExtension(".uil", ".morvik-images");
             return true;
         }},
        {"seedRandomGenerator",
         [](CConsoleApp&) {
             std::srand(static_cast<unsigned>(std::time(nullptr)));
             return true;
         }},
        // Sockets need no start-up of their own here.
        // The probe responder, started before the start-up, binds from here on.
        {"signalNetworkReady",
         [](CConsoleApp&) {
             signalNetworkReady();
             return true;
         }},
        {"readHelpFilePath",
         [](CConsoleApp& app) {
             gregistryKey key = keyAt("SOFTWARE\\MORVIK Communications inc.", registryHive::machine);
             gstr folder;
             if (key.queryString(gstr("Help File Path"), folder) && folder.length <= helpPathLimit) {
                 gstr name;
                 name.loadString(textHelpFileName);
                 app.helpPath = folder;
                 app.helpPath.appendCharacter('/');
                 app.helpPath.append(name);
                 setSiteHelpFile(app.helpPath);
             }
             return true;
         }},
        {"enableSplashWindow",
         [](CConsoleApp& app) {
             CSplashWindow::enable(app.showSplash);
             return true;
         }},
        {"loadRecentStations",
         [](CConsoleApp& app) {
             app.stationCommands.loadRecentStations();
             return true;
         }},
        // registerScreenTemplate
        {"registerSoundEvents",
         [](CConsoleApp&) {
             registerSoundEvents();
             return true;
         }},
        {"createPalette",
         [](CConsoleApp& app) {
             app.colours = buildConsolePalette();
             return true;
         }},
        {"setFontFaces",
         [](CConsoleApp&) {
             setFontFaces();
             return true;
         }},
        // The pattern brushes are made on their first use.
        {"initDateTimeFormats",
         [](CConsoleApp&) {
             initDateTimeFormats();
             return true;
         }},
        {"readDialogFontMetrics",
         [](CConsoleApp&) {
             readDialogFontMetrics();
             // The windows of the dialogs that scripts describe, measured in those units;
             // kept to the end of the process, as the script tasks that use it may be.
             static gqtDialogPresenter* const runtimeDialogs = new gqtDialogPresenter;
             dialogPresenter::install(runtimeDialogs);
             // Reports of script errors from here on, before the main frame too.
             programErrorPresenter::install(&programErrorWindows());
             return true;
         }},
        {"readSettings",
         [](CConsoleApp&) {
             readSettings();
             return true;
         }},
        // It runs with or without a station, at the blink interval just read, until the main
        // frame's shut-down stops it.
        {"startBlinkThread",
         [](CConsoleApp&) {
             if (!startBlinkThread())
                 std::fprintf(stderr,
                              "morvik: aucun fil d'exécution pour le clignotement\u00a0: les alarmes ne clignoteront pas\n");
             return true;
         }},
        // Qt's painting threads, made while the system still gives them, before any station's
        // programs may take what is left.
        {"reservePaintingThreads",
         [](CConsoleApp&) {
             reservePaintingThreads();
             return true;
         }},
        {"loadRemoteHostAddresses",
         [](CConsoleApp&) {
             loadRemoteHostAddresses();
             return true;
         }},
        {"createMainFrame", [](CConsoleApp& app) { return app.windows.createMainWindow(app.stationCommands); }},
        {"openJournal", [](CConsoleApp&) { return openJournal() != 0; }},
        // From here on a disk that stops answering holds no writer of the journal beyond its bound.
        {"startJournalWriter",
         [](CConsoleApp&) {
             startJournalWriter();
             return true;
         }},
        {"loadImageLibrarySetting",
         [](CConsoleApp&) {
             loadImageLibrarySetting();
             return true;
         }},
        {"openJournalPrinterPort", [](CConsoleApp& app) { return app.startJournalPrinterPort(); }},
        // Before the security levels, so that nobody can sign on before the accounts are known.
        {"loadUsers",
         [](CConsoleApp&) {
             loadUsers();
             return true;
         }},
        // Before a station's screens or a linked computer may ask what an action needs.
        {"readSecurityLevels",
         [](CConsoleApp&) {
             readSecurityLevels(localSecurityLevels());
             return true;
         }},
        // After the users and levels: a bus port's master may sign on as soon as its port opens.
        {"setUpBusPorts",
         [](CConsoleApp&) {
             setUpBusPorts();
             return true;
         }},
        // The console's own threads first (the command socket's, the followed stations'): the
        // programs of the command line's station wait for the start-up's end, then take what
        // is left.
        {"holdStationPrograms",
         [](CConsoleApp&) {
             sclThreadTask::holdStarts();
             return true;
         }},
        // A start nobody watches: a file that does not open asks nobody, and is said on the
        // standard error stream as in the journal.
        {"openCommandLineStation",
         [](CConsoleApp& app) {
             if (!app.commandLineFile.isEmpty() &&
                 app.stationCommands.openStation(gfileName(app.commandLineFile), gstationCommands::closing::ask,
                                                 gstationCommands::requester::commandLine) == gstationCommands::notOpened)
                 std::fprintf(stderr, "morvik: %s\n", cp1252ToUtf8(app.stationCommands.lastOutcome().c_str()).c_str());
             return true;
         }},
        // The stations remembered from the last run are followed again; their links start with
        // the link threads. The station of the command line is open already: its network
        // register links join them as they would join a station the operator adds.
        {"loadRemoteStations",
         [](CConsoleApp& app) {
             installRemoteStationDirectory();
             app.reapStationsTask = gqtLayer::addIdleTask([] { reapEndedStations(remoteStationTable()); });
             for (auto& station : loadRememberedStations()) {
                 gremoteStation* entered = station.get();
                 if (remoteStationTable().enter(station)) {
                     moveMatchingEntriesToStation(*entered);
                     startLinkThreads(*entered);
                 }
             }
             return true;
         }},
        // Once the remembered stations are in the table, so that it lists them.
        {"openNetworkWindowAtStart",
         [](CConsoleApp& app) {
             app.windows.openNetworkWindowAtStart();
             return true;
         }},
        // Last, so that a shell command never finds the journal or the command line's station
        // still to come: earlier ones wait in the socket's queue.
        {"serveShellCommands", [](CConsoleApp& app) { return app.startShellCommands(); }},
        {"startStationPrograms",
         [](CConsoleApp&) {
             sclThreadTask::releaseStarts();
             return true;
         }},
        // Asked once the console runs: the station supervises meanwhile.
        {"offerAdministratorPassword",
         [](CConsoleApp& app) {
             app.windows.offerAdministratorPassword();
             return true;
         }},
    };
    return steps;
}

std::span<const CConsoleApp::exitStep> CConsoleApp::exitSteps()
{
    static const std::vector<exitStep> steps = {
        {"stopShellCommands", [](CConsoleApp& app) { app.stopShellCommands(); }},
        {"stopJournalKeepAlive", [](CConsoleApp& app) { app.keepAlive.reset(); }},
        {"destroyMainFrame", [](CConsoleApp& app) { app.windows.destroyMainWindow(); }},
        // The frame's shut-down is over: no window waits on a remote station any more, and the
        // station model they refer to is still there.
        {"endAllStations",
         [](CConsoleApp& app) {
             if (app.reapStationsTask != -1)
                 gqtLayer::removeIdleTask(app.reapStationsTask);
             app.reapStationsTask = -1;
             endAllStations(remoteStationTable());
             uninstallRemoteStationDirectory();
         }},
        {"journalSignOnAtEnd", [](CConsoleApp&) { journalSignOnAsConsoleEnds(); }},
        // A station still open at exit closes without a question.
        {"closeStation", [](CConsoleApp&) { closeStation(); }},
        {"closeAllBusPorts", [](CConsoleApp&) { closeAllBusPorts(); }},
        // Before the journal, which says what the printer did not print.
        {"closeJournalPrinter", [](CConsoleApp&) { closeLogPort(); }},
        {"closeJournal", [](CConsoleApp&) { plog::close(); }},
        // What the program still does after the journal (windows, the display's connection,
        // exit handlers) stays within the time limit of a termination signal.
        {"stopWatchingTerminationSignals",
         [](CConsoleApp& app) {
             if (app.watchingSignals && app.endsProcess)
                 keepTerminationDeadlineToExit(0); // a signal's end is the end asked for (app/main.cpp)
             else if (app.watchingSignals)
                 stopWatchingTerminationSignals();
             app.watchingSignals = false;
         }},
        {"releaseSingleInstance", [](CConsoleApp& app) { app.instance = std::make_unique<ginstance>(); }},
    };
    return steps;
}

void CConsoleApp::observeSteps(stepObserver o) { observer() = std::move(o); }

CConsoleApp::CConsoleApp(gconsoleWindows& windows, std::vector<std::string> arguments)
    : windows(windows), stationCommands(windows), arguments(std::move(arguments)), instance(std::make_unique<ginstance>())
{
    for (const std::string& argument : this->arguments) {
        if (argument == "--nologo" || argument == "-nologo")
            showSplash = false;
        else if (!argument.empty() && argument[0] == '-')
            std::fprintf(stderr, "morvik: l'option %s est inconnue\u00a0; elle est ignorée\n", argument.c_str());
        else if (commandLinePath.empty())
            commandLinePath = argument;
        else
            std::fprintf(stderr, "morvik: une seule station à la fois\u00a0: %s est ignorée\n", argument.c_str());
    }
    commandLineFile = gstr(utf8ToCp1252(commandLinePath).c_str());
    previousApp = theApp;
    theApp = this;
    // The operator heard the alarm: any key that types something silences it until the next.
    gqtLayer::watchCharacterKeys([] { alarmSoundFlag = 0; });
    commandSweep = gqtLayer::addIdleTask([] { deleteFinishedRemoteCommandConnections(); });
}

CConsoleApp::~CConsoleApp()
{
    stopShellCommands();
    gqtLayer::removeIdleTask(commandSweep);
    // The watcher would otherwise call into an object that is gone.
    if (watchingSignals)
        stopWatchingTerminationSignals();
    // Another application object lives only in tests (a second start); the first takes over again.
    theApp = previousApp;
    // The command line's choice of the start-up picture lives with the application object.
    if (!theApp)
        CSplashWindow::enable(false);
    if (!theApp)
        gqtLayer::watchCharacterKeys({});
}

CConsoleApp* CConsoleApp::current() { return theApp; }

bool CConsoleApp::initInstance()
{
    for (const startStep& step : startSteps()) {
        bool ok = step.run(*this);
        if (observer())
            observer()(step.name, ok);
        if (!ok)
            return false;
        // A termination signal during the start-up (in one of its questions) ends it here.
        if (quitting)
            return false;
    }
    return true;
}

void CConsoleApp::exitInstance()
{
    // A start that handed its command line to the running console started nothing.
    if (!ownsConsole)
        return;
    for (const exitStep& step : exitSteps()) {
        step.run(*this);
        if (observer())
            observer()(step.name, true);
    }
}

void CConsoleApp::requestQuit()
{
    quitting = true;
    // Exiting the loops, not closing the windows: closing the main window would ask first.
    gapplication::exitEventLoop(0);
}

void CConsoleApp::serveShellLine(const std::string& line, const ginstance::answer& reply)
{
    windows.bringToFront();
    if (line.empty())
        return;
    gstr text(utf8ToCp1252(line).c_str());
    stationCommands.whenIdle(
        [this, text, reply] {
            // One that waited for a command that the end of the console cut short (its question
            // answered by the quit) opens nothing more: the console is closing its station.
            if (quitting) {
                gstr shown = text;
                if (shown.length > commandShownLength) {
                    shown.setLength(commandShownLength);
                    shown.append("\x85"); // an ellipsis, in the system's code page
                }
                gstr outcome("");
                outcome.appendFormat(gstr::loaded(textNotRunAtEnd), shown);
                plog::write(outcome, plogKind::fault, plogWindow::shown, plogReach::local);
                reply.send(cp1252ToUtf8(outcome.c_str()));
                return;
            }
            stationCommands.OnDDECommand(text);
            reply.send(cp1252ToUtf8(stationCommands.lastOutcome().c_str()));
        },
        [reply] { reply.note(cp1252ToUtf8(gstr::loaded(textWaitingForOperator).c_str())); });
}

bool CConsoleApp::claimSingleInstance()
{
    switch (instance->acquire()) {
    case ginstance::claim::first:
        if (!instance->problem().empty())
            std::fprintf(stderr, "morvik: %s\u00a0; un démarrage ultérieur ne pourra pas confier sa station à cette console\n",
                         instance->problem().c_str());
        ownsConsole = true;
        return true;
    case ginstance::claim::unavailable:
        std::fprintf(stderr, "morvik: %s\u00a0; cette console ne peut pas savoir si une autre fonctionne déjà\n",
                     instance->problem().c_str());
        ownsConsole = true;
        return true;
    case ginstance::claim::another: break;
    }
    // The running console has its own working folder: it gets the absolute path.
    std::string line;
    std::string path;
    if (!commandLinePath.empty()) {
        path = cp1252ToUtf8(platformFile::absolutePath(bytesOf(commandLineFile)));
        line = "[open(\"" + path + "\")]";
    }
    std::string refused;
    const bool taken = ginstance::handOver(line, handOverTimeoutMs, &refused);
    if (!taken && !refused.empty())
        std::fprintf(stderr, "morvik: une console fonctionne déjà (%s), mais elle a refusé la commande\u00a0: %s\n",
                     ginstance::socketPath().c_str(), refused.c_str());
    else if (!taken)
        std::fprintf(stderr, "morvik: une console fonctionne déjà (%s), mais elle n'a pas répondu\n",
                     ginstance::socketPath().c_str());
    else if (path.empty())
        std::fprintf(stderr, "morvik: une console fonctionne déjà\u00a0; elle a été priée de passer au premier plan\n");
    else
        std::fprintf(stderr, "morvik: une console fonctionne déjà\u00a0; elle a été priée d'ouvrir %s\n", path.c_str());
    return false;
}

bool CConsoleApp::startShellCommands()
{
    auto shell = std::make_shared<shellServing>();
    // Lines are served on the user-interface thread, one at a time, in the order they came; the
    // socket's thread only hands them over, so that it reads and answers "ok" whatever that
    // thread is doing (a question, a modal screen, a report that waits for the operator).
    bool listening = instance->serve(
        [this, shell](const std::string& line, ginstance::answer reply) {
            guiThread::current().post([this, shell, line, reply] {
                if (shell->alive)
                    serveShellLine(line, reply);
            });
        },
        [shell](ginstance::refusal why, ginstance::answer reply) {
            const gstr text = gshellRefusals::text(why);
            reply.send(cp1252ToUtf8(text.c_str()));
            // Journaled by the window thread: the socket's thread never waits for the journal.
            if (std::vector<gstr> lines = shell->refusals.linesFor(text); !lines.empty())
                guiThread::current().post([lines] { journalRefusals(lines); });
        });
    if (listening) {
        serving = shell;
    } else if (instance->listening()) {
        // The console runs on without its socket (the system refused its thread): a later start
        // cannot hand it a station. A socket that never listened was told at the claim.
        const std::string text =
            instance->problem() + "\u00a0; un démarrage ultérieur ne pourra pas confier sa station à cette console";
        std::fprintf(stderr, "morvik: %s\n", text.c_str());
        plog::write(gstr(utf8ToCp1252(text).c_str()), plogKind::fault, plogWindow::shown, plogReach::local);
    }
    return true;
}

void CConsoleApp::stopShellCommands()
{
    if (!serving)
        return;
    instance->stop();
    serving->alive = false;
    journalRefusals(serving->refusals.rest());
    serving.reset();
}

bool CConsoleApp::startJournalPrinterPort()
{
    int32_t interval = openJournalPrinterPort();
    // -1 asks for no keep-alive line; a period of 0 or less would fire without pause.
    if (interval > 0)
        keepAlive = std::make_unique<gperiodicTimer>(interval, [] { writeLogPortKeepAlive(); });
    return true;
}

void CConsoleApp::registerLongFileExtension(const char* shortExtension, const char* longExtension)
{
    std::string longPath = std::string(classesKey) + longExtension;
    if (registryKeyExists(registryHive::machine, longPath))
        return;
    registryValue type;
    if (registryQueryValue(registryHive::machine, std::string(classesKey) + shortExtension, "", type) != 0 || type.data.empty() ||
        (type.type == registryString && type.data == std::string(1, '\0')))
        return;
    registrySetValue(registryHive::machine, longPath, type);
}

void CConsoleApp::registerSoundEvents()
{
    if (registryKeyExists(registryHive::user, soundSchemeKey)) {
        // Offered before: a label in an earlier version's words takes today's; one the user
        // changed or removed stays so.
        for (const auto& earlier : earlierSoundLabels) {
            gregistryKey key = keyAt(std::string(soundLabelsKey) + "\\" + soundEventName(earlier.event), registryHive::user);
            gstr stored;
            if (key.queryString(gstr(""), stored) && stored == gstr(utf8ToCp1252(earlier.utf8).c_str()))
                key.writeString(gstr(""), gstr::loaded(soundEventLabel(earlier.event)));
        }
        return;
    }
    gstr name;
    name.loadString(textApplicationName);
    keyAt(soundSchemeKey, registryHive::user).writeString(gstr(""), name);
    keyAt(soundLabelsKey, registryHive::user).createKey();
    for (int32_t event = 0; event < soundEventCount; ++event) {
        std::string eventName = soundEventName(event);
        gstr label;
        label.loadString(soundEventLabel(event));
        keyAt(std::string(soundLabelsKey) + "\\" + eventName, registryHive::user).writeString(gstr(""), label);
        keyAt(std::string(soundSchemeKey) + "\\" + eventName, registryHive::user).createKey();
    }
    gstr alarmSound;
    if (gregistryKey().queryString(gstr("DefaultAlarmSound"), alarmSound))
        gregistryKey::atPath(soundEventKeyPath(soundAlarm), registryHive::user).writeString(gstr(""), alarmSound);
}

void CConsoleApp::setFontFaces()
{
    // The stock fonts are the desktop's; the other faces are found by font substitution.
    const struct {
        const char* family;
        std::string face;
    } faces[] = {
        {"DEFAULT", gqtLayer::stockFontFace(gqtLayer::stockFont::system)},
        {"ALTERNATE", gqtLayer::stockFontFace(gqtLayer::stockFont::defaultGui)},
        {"MONOSPACE", gqtLayer::stockFontFace(gqtLayer::stockFont::fixedPitch)},
        {"SERIF", "MS Serif"},
        {"SANS SERIF", "MS SansSerif"},
        {"HELVETICA", "Arial"},
        {"TIMES", "Times New Roman"},
        {"COURIER", "Courier New"},
    };
    for (const auto& f : faces)
        setFontFamilyFace(gstr(f.family), f.face);
}

uint32_t CConsoleApp::exitTimeLimit() { return exitTimeLimitMs.load(); }

void CConsoleApp::readSettings()
{
    loadNetworkSecuritySettings();
    loadLinkServerSettings();
    loadStationImageSettings();
    applyJournalSizeSettings();
    loadSlowPollingSetting();
    loadScreenSizeSetting();
    loadStationFileSizeSetting();
    applyListenAddressSetting();
    installLinkServer();
    useGMT = readSetting(setting(gsettingPlace::settings, "UseGMT")) != 0;
    loadScriptMemorySetting();
    loadScriptMemoryTotalSetting();
    loadStationThreadsSetting();
    const int32_t exitLimit = readSetting(exitTimeLimitSetting);
    exitTimeLimitMs = exitLimit == 0 ? noExitTimeLimit : static_cast<uint32_t>(exitLimit);
    setTerminationGrace(exitTimeLimitMs);
    loadEventSoundSettings();
    // "ActivateOnAlarm" is read where an alarm asks for it. "ResizeWindow", "RedundantConnect"
    // and "ShowLocalOnly" join with the screen windows, the connect command and the network
    // window that use them.
}
