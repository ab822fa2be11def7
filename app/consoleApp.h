#pragma once
// The application object: the console's start-up and its exit, each one ordered list of named
// steps in consoleApp.cpp. A step stands there once its service exists. A start-up step that
// answers false ends the start-up: the program then exits (status 1) without running its
// event loop; a termination signal during the start-up ends it after the step it came in, as
// asked (status 0). The exit steps run in either case, each undoing what was done, except
// after a start that found another console running: that one started nothing.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/consolePalette.h"
#include "app/gstationCommands.h"
#include "base/gstr.h"
#include "platform/instance.h"
#include "platform/uithread.h"

class gperiodicTimer;

class CConsoleApp {
public:
    struct startStep {
        const char* name;
        bool (*run)(CConsoleApp& app);
    };
    struct exitStep {
        const char* name;
        void (*run)(CConsoleApp& app);
    };
    static std::span<const startStep> startSteps();
    static std::span<const exitStep> exitSteps();
    // Sees every step as it ends (tests); an empty function stops observing.
    using stepObserver = std::function<void(const char* step, bool ok)>;
    static void observeSteps(stepObserver observer);

    // How long a second start waits for the running console to take its command line.
    static constexpr int handOverTimeoutMs = 2000;

    // arguments: the command line after the program's name, once Qt took its own options;
    // UTF-8, as the system gives them.
    CConsoleApp(gconsoleWindows& windows, std::vector<std::string> arguments);
    ~CConsoleApp();
    CConsoleApp(const CConsoleApp&) = delete;
    CConsoleApp& operator=(const CConsoleApp&) = delete;
    // The application object while one exists.
    static CConsoleApp* current();

    bool initInstance();
    void exitInstance();

    // Ends the event loop without asking anything (a termination signal); the exit steps then
    // close the station and the journal. Any thread.
    void requestQuit();
    bool quitRequested() const { return quitting; }
    // The console's end is the process's (the program, not a test): the time limit that a
    // termination signal started then runs on past the exit steps, over the process's teardown.
    void endWithTheProcess() { endsProcess = true; }

    gstationCommands& stations() { return stationCommands; }
    // The station named on the command line, in the system's code page; empty when none.
    const gstr& commandLineStation() const { return commandLineFile; }
    // "Help File Path" followed by the help file's name; empty while none is set.
    const gstr& helpFilePath() const { return helpPath; }
    const consolePalette& palette() const { return colours; }

    // One line of the command socket, on the user-interface thread: the console comes forward
    // and a shell command is served once no other station command is in progress; the reply
    // then tells what it came to.
    void serveShellLine(const std::string& line, const ginstance::answer& reply);

    // The file-type step for one pair: a long extension that has no file type takes the short
    // one's, with its value's type and bytes. Nothing when the long one is known.
    static void registerLongFileExtension(const char* shortExtension, const char* longExtension);
    // The six sound events are offered to the sound settings, once: when the console's scheme
    // key exists, only the labels still in an earlier version's words are given today's.
    static void registerSoundEvents();
    // The faces that draw the screens' eight font families.
    static void setFontFaces();
    // The settings read at start-up, each with its default.
    static void readSettings();
    // How long the orderly end may take after a termination signal, as readSettings read it
    // (ms; 0xFFFFFFFF: as long as it takes).
    static uint32_t exitTimeLimit();

private:
    struct shellServing;

    bool claimSingleInstance();
    bool startShellCommands();
    void stopShellCommands();
    bool startJournalPrinterPort();

    gconsoleWindows& windows;
    gstationCommands stationCommands;
    std::vector<std::string> arguments;
    std::string commandLinePath; // UTF-8, as given
    gstr commandLineFile;
    gstr helpPath;
    consolePalette colours{};
    std::unique_ptr<ginstance> instance;
    std::shared_ptr<shellServing> serving;
    std::unique_ptr<gperiodicTimer> keepAlive;
    std::atomic<bool> quitting{false};
    bool watchingSignals = false;
    bool endsProcess = false;
    // The idle work that deletes the linked stations that ended; -1 while none.
    int reapStationsTask = -1;
    // Deletes the finished remote command connections whenever the interface is idle.
    int commandSweep = -1;
    bool ownsConsole = false;
    bool showSplash = true; // "--nologo" turns the start-up picture off
    CConsoleApp* previousApp = nullptr;
};
