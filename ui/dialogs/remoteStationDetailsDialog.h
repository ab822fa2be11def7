#pragma once
// "Détails de station à distance" (dialog 266): how the link of one remote station is doing.
// The station's computers are listed with the arrow on the one the link is up to or is trying
// (those tried before it in red); a line says whether the station is linked, connecting or
// loading, and while it connects the bar shows how much of the station came. The dialog looks
// ten times a second and changes nothing; it holds a counted reference, so the station stays
// while it shows.
//
// A look that finds the status as last shown touches no control. The status is read from the
// station's atomics without its lock, so that a link writer that keeps the lock never holds the
// window up; a status caught between two changes is put right at the next tick.
// User-interface thread.
#include <array>
#include <cstdint>

#include "base/gstr.h"
#include "base/gwindowMessages.h"
#include "network/gremoteStationView.h"
#include "network/gremoteStationRef.h"
#include "ui/qt/dialog.h"
#include "ui/controls/progressBar.h"

class CComputerListBox;

constexpr uint32_t iddRemoteStationDetails = 266;

class CRemoteStationDetailsDialog : public gdialog {
public:
    enum : uint32_t {
        idComputers = 1003,
        idStateText = 1303,
        idProgress = 1234,
    };
    // The line under the computers, by index: the template's own text (not linked), then
    // "Connexion...", "Transfert de données..." and "Branchée".
    enum stateText : int32_t {
        stateNotLinked = 0,
        stateConnecting = 1,
        stateTransfer = 2,
        stateLinked = 3,
    };
    static constexpr uint32_t refreshTimer = timerStationDetailsRefresh;
    static constexpr uint32_t refreshInterval = 100;
    // The bar while a computer is tried and the station's size is not known yet.
    static constexpr uint32_t connectingRange = 100;

    // station: the remote station to watch (null shows an empty list).
    explicit CRemoteStationDetailsDialog(gremoteStation* station, gwindow* parent = nullptr);
    ~CRemoteStationDetailsDialog() override;

    // Reads the station's status and shows what changed since the last look.
    void refresh();
    // Shows or hides the bar when that changes, and the state line when its index changes.
    void setStateText(int32_t index, bool showProgress);

    // Whether the status now differs from the one shown in anything the dialog shows: the
    // computer linked to (or none), the computer tried and the station's transfer.
    static bool statusChanged(const glinkProgress& shown, const glinkProgress& now);

    CComputerListBox* computers() const { return list; }
    const CProgressBar& progressBar() const { return bar; }
    bool progressShown() const { return progressVisible; }
    int32_t stateTextShown() const { return textIndex; }
    const glinkProgress& shownStatus() const { return last; }

protected:
    bool OnInitDialog() override;
    void OnTimer(uint32_t timerId) override;

private:
    gremoteStationRef station;
    std::array<gstr, 4> texts;
    glinkProgress last;
    bool progressVisible = false;
    int32_t textIndex = stateNotLinked;
    CComputerListBox* list = nullptr;
    CProgressBar bar;
};
