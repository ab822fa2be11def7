#pragma once
// The network window: a document window of the main frame titled "État de stations à
// distance" whose only content is the list of the stations (CStationListBox): this computer's
// and every remote station this console follows, with the state of each link. There is at most
// one; the main frame's command 32887 shows and hides it (checked while it is open), and
// "ShowNetwork" of the profile's "General" remembers at exit whether it was open, so that the
// next start opens it again. User-interface thread.
#include <cstdint>

#include "ui/controls/stationListBox.h"
#include "ui/windows/childFrame.h"

class gcommandTarget;

constexpr uint32_t idNetworkWindowCommand = 32887; // "&Affichage/État de stations à &distance"

class CNetworkWindow : public CChildFrame {
public:
    static constexpr uint32_t idList = 1004;
    static constexpr int refreshPeriodMs = 100;
    // The lines the window has room for at least.
    static constexpr int32_t leastLines = 4;

    CNetworkWindow();

    CStationListBox* list() const { return stations; }
    // The client size that shows every entry whole: the list's horizontal extent (or the width
    // the whole title needs, when wider) by its entries' total height, at least leastLines.
    gsize wantedClientSize() const;
    // Resizes the frame, where it is, to that client size.
    void autoSize();

protected:
    int OnCreate() override;
    void OnSize(uint32_t type, int32_t cx, int32_t cy) override;
    void OnClose() override;
    void OnDestroy() override;
    void PostNcDestroy() override;

private:
    // The frame's rectangle for that client size, where the frame is now.
    grect frameRectFor(gsize client) const;
    // Opens the window fitted to its list in the top-right corner of the document area, clear
    // of the screens, which open from its top-left corner; activated when asked, or when no
    // other document window is in front.
    static void openInFrame(bool activate);
    friend void toggleNetworkWindow();
    friend void openNetworkWindowAtStart();
    // A child of the client area, deleted with the window (see OnDestroy).
    CStationListBox* stations = nullptr;
    // Set once the window is made: from then on it deletes itself as it goes.
    bool ownsItself = false;
};

// The open network window, or null.
CNetworkWindow* networkWindow();
// 1 while the window is open.
int isNetworkWindowOpen();
// Command 32887: closes an open window; otherwise opens one in the main frame, fitted to its
// list at the top-right corner of the document area, clear of the screens that open at its
// top-left (unless document windows open maximised), and in front.
void toggleNetworkWindow();
// At start-up: opens the window when "ShowNetwork" (default 0) is set, behind the screen
// window in front, so that the station's commands (F4) still reach that screen.
void openNetworkWindowAtStart();
// As the main frame closes: "ShowNetwork" takes whether the window is open, then it closes.
void saveNetworkWindowSetting();
// Refills the open window's list (a station opened or closed, a remote station added or
// removed).
void refreshNetworkWindow();
// The main frame's command 32887 and its check mark.
void bindNetworkWindowCommands(gcommandTarget& frame);
