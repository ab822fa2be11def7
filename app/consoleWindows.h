#pragma once
// The console's windows as the application sees them: the main frame, the loading window and
// the closing window.
#include <memory>

#include "app/gconsoleWindows.h"

class CMainFrame;

class consoleWindows : public gconsoleWindows {
public:
    consoleWindows();
    ~consoleWindows() override;

    bool createMainWindow(gstationCommands& stations) override;
    void destroyMainWindow() override;
    void bringToFront() override;
    void updateTitle() override;
    void repaintMainWindow() override;
    void openNetworkWindowAtStart() override;
    void offerAdministratorPassword() override;
    void refreshNetworkWindow() override;
    std::unique_ptr<scope> showLoadingWindow() override;
    bool runClosingDialog() override;

private:
    std::unique_ptr<CMainFrame> frame;
};
