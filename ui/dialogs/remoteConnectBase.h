#pragma once
// What the two "Brancher station à distance" dialogs share: the tree of the computers that
// answer the console probe (found on a search thread, shown on a one-second timer), the
// station name that the dialog proposes until the operator types one, the five options, and
// the station made, entered and started on OK. The plain dialog chooses one computer
// (CRemoteConnectDialog), the extended one several, in order (CRemoteConnectExtendedDialog).
//
// Only the administrator's templates show "Autorization d'administrateur réquise pour
// fermer", and only there is "DisconnectLevel" read and written. Computers that are this
// console itself are never listed, and refused with a message when typed or added.
//
// The first computer found opens the network item. Double-clicking the network item while no
// console has answered says so, once the probe has had answerWaitMs to be answered (at once
// when that time has passed, else at the next merge), and sends the probe again for the
// consoles started since.
// User-interface thread; the search runs on its own thread and is ended (its socket shut
// down, its thread joined) when the window goes.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/gstr.h"
#include "base/gwindowMessages.h"
#include "network/gcomputerSearch.h"
#include "network/gownAddresses.h"
#include "ui/qt/dialog.h"
#include "ui/dialogs/computerEntry.h"

class gremoteStation;
class gtreeView;

class gremoteConnectBase : public gdialog {
public:
    enum : uint32_t {
        idStationName = 1007,
        idComputerTree = 1003,
        idReconnect = 1152,
        idUseCachedStation = 1237,
        idUseLocalImages = 1236,
        idLogOnlyAlarms = 1238,
        idAdministratorToClose = 1231,
    };
    // Messages of the string table.
    enum : int {
        msgStationNameUsed = 121,
        msgNetworkText = 138,
        msgComputerNotFound = 140,
        msgNetworkUnreachable = 32822,
        msgCannotConnectToSelf = 57751,
        msgNoConsoleAnswered = 59814,
    };
    static constexpr uint32_t mergeTimer = timerConnectMerge;
    static constexpr uint32_t mergePeriodMs = 1000;
    // How long the name of a typed computer is waited for.
    static constexpr int32_t typedLookupMs = 5000;
    // How long consoles have to answer the probe before the operator hears that none did: an
    // answer takes milliseconds on a network, the name look-up of each answer up to
    // gcomputerSearch::nameLookupMs more.
    static constexpr uint32_t answerWaitMs = 3000;

    ~gremoteConnectBase() override;

    gtreeView* computerTree() const { return tree; }
    gcomputerSearch* computerSearch() const { return search.get(); }
    const std::vector<std::unique_ptr<gcomputerEntry>>& knownEntries() const { return known; }
    bool isNameTyped() const { return nameTyped; }
    // Whether this template is the administrator's (the close option shown).
    bool isAdministratorTemplate() const { return administrator; }

    // What the search found and the dialog does not show yet goes into the tree.
    void mergePendingEntries();
    // The entry shown for the computer: the one already known by that name, or the new one
    // put in the tree; none when it is this console (a message first, when complain).
    gcomputerEntry* addComputerEntry(std::unique_ptr<gcomputerEntry> entry, bool complain);
    // The station name shown, which does not count as typed.
    void setProposedName(const gstr& name);
    // The operator double-clicked the network item.
    void networkDoubleClicked();
    virtual void updateOkButton() = 0;

protected:
    // The template of the plain or the extended dialog, the administrator's when the signed-on
    // user's level is exactly 4.
    gremoteConnectBase(uint32_t templateId, bool administrator, gwindow* parent);

    bool OnInitDialog() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;
    void OnTimer(uint32_t timerId) override;
    void OnOK() override;
    void OnDestroy() override;

    // After the shared opening.
    virtual void initChoice() {}
    // The tree's item with that entry (none for the network item and the groups) was selected
    // or double-clicked.
    virtual void treeSelectionChanged(gcomputerEntry* /*entry*/) {}
    virtual void treeDoubleClicked(gcomputerEntry* /*entry*/) {}
    // The station's computers, in order; false keeps the dialog open (a message was shown).
    virtual bool chosenComputers(std::vector<const gcomputerEntry*>& computers) = 0;
    // After the station was started, before the dialog ends.
    virtual void stationStarted(const gstr& /*name*/) {}

    // The station name typed or proposed, as the edit holds it.
    gstr stationName() const;
    // The cache option leaves the local images unchecked and disabled while it is checked.
    void applyCacheRule();
    // The search is ended and nothing it found comes any more.
    void endSearch();

private:
    const bool administrator;
    gtreeView* tree = nullptr;
    gownAddresses own;
    std::unique_ptr<gcomputerSearch> search;
    std::vector<std::unique_ptr<gcomputerEntry>> known;
    bool nameTyped = false;
    bool proposing = false;
    uint32_t searchStarted = 0; // tick count
    uint32_t probed = 0;        // where the search's probe went, network order
    bool answered = false;      // a console answered a probe of this dialog
    bool networkAsked = false;  // a double-click waits for the probe's answers
    // True when it told the operator that no console answered.
    bool tellIfNoConsoleAnswered();
    // A search with the probe's settings as they are now, in place of the one running.
    void startSearch();
};

// The signed-on user's level at which the connection dialogs show the close option.
bool remoteConnectAsAdministrator();
// Command 32792: the extended dialog when "Settings\RedundantConnect" is set, else the plain
// one, run modally; 1 when a station was added.
int64_t runRemoteConnectDialog(gwindow* parent);
