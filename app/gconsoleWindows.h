#pragma once
// What the application object needs of its windows: the main frame and the two windows shown
// while a station opens and closes. The start-up and the station commands speak to the
// windows only through this, so that they are tested with a recording stand-in.
#include <memory>

class gstationCommands;

class gconsoleWindows {
public:
    // Ends what it stands for when destroyed.
    class scope {
    public:
        virtual ~scope() = default;
    };

    virtual ~gconsoleWindows() = default;

    // Start-up: the main frame is created with the station commands behind its own, takes its
    // saved placement and shows; false when it cannot be made.
    virtual bool createMainWindow(gstationCommands& stations) = 0;
    // Exit: a main frame that still stands (the loop ended without its close, on a
    // termination signal) saves its state and goes.
    virtual void destroyMainWindow() = 0;
    // Restores the main window when it is minimised and brings its last active pop-up forward.
    virtual void bringToFront() = 0;
    // The main window's title names the open station.
    virtual void updateTitle() = 0;
    // Repaints the main window at once, so that a question just answered leaves no trace
    // behind the closing window.
    virtual void repaintMainWindow() = 0;
    // Start-up: the network window opens when it was open as the console last closed.
    virtual void openNetworkWindowAtStart() = 0;
    // Start-up, last: while the built-in administrator still has its default password, which
    // nobody can type, the person at the machine is asked for its first one once the console
    // runs (never where nobody sits at the screen).
    virtual void offerAdministratorPassword() = 0;
    // The network window lists the stations again (one opened or closed).
    virtual void refreshNetworkWindow() = 0;

    // The loading window, modeless, until the scope ends; meanwhile its progress bar is the
    // one the station reader moves.
    virtual std::unique_ptr<scope> showLoadingWindow() = 0;
    // The closing window, modal, while its thread asks the script tasks to end: true when all
    // of them ended, false when they outlived the wait or the operator pressed Escape.
    virtual bool runClosingDialog() = 0;
};
