#pragma once
// The window shown while a station closes (dialog 172, "Fermeture de station"). Its thread asks
// the script tasks to end and answers with msgTasksEnded: the window ends with OK when they all
// ended, with Cancel when some still run; Escape ends it with Cancel at once. The thread keeps
// only the window's handle, so an answer that comes after Escape goes nowhere.
#include <cstdint>

#include "base/gthread.h"
#include "base/gwindowMessages.h"
#include "ui/qt/dialog.h"

constexpr uint32_t iddStationClosing = 172;

class CStationClosingDialog : public gdialog {
public:
    explicit CStationClosingDialog(gwindow* parent = nullptr);

protected:
    bool OnInitDialog() override;
    int64_t OnMessage(gwindowMessage& message) override;
};

class CWaitForCloseThread : public CGUIThread {
public:
    // The thread that answers the window; none (noWindow) makes it answer nobody.
    explicit CWaitForCloseThread(gwindowHandle dialog);
    // Starts a thread that waits for the tasks and answers the window; false when no thread
    // could be made (the window then waits for Escape).
    static bool start(gwindowHandle dialog);

protected:
    int run() override;

private:
    gwindowHandle dialog;
};
