#pragma once
// "Brancher station à distance" for a station of one computer: the operator picks the computer
// in the tree of those that answered, or types (or picks from the remembered ones) its name
// in the combo box, and names the station. A typed computer is looked up on OK, off this
// thread; the one connected to is remembered with the station's name. Templates 290 (the
// administrator's) and 1550.
#include <cstdint>

#include "ui/dialogs/remoteConnectBase.h"

class CRemoteComputerCombo;

constexpr uint32_t iddRemoteConnect = 1550;
constexpr uint32_t iddRemoteConnectAdministrator = 290;

class CRemoteConnectDialog : public gremoteConnectBase {
public:
    enum : uint32_t { idComputer = 1004 };

    explicit CRemoteConnectDialog(gwindow* parent = nullptr);
    ~CRemoteConnectDialog() override;

    CRemoteComputerCombo* computerCombo() const { return combo; }
    // The computer picked in the tree, none once the combo box changed.
    gcomputerEntry* chosenEntry() const { return chosen; }

    void updateOkButton() override;
    // The computer typed in the combo box, looked up: true when it is now the chosen entry;
    // false after a message (not found, no answer in time, this console).
    bool resolveTypedComputer();
    // The operator chose a line of the combo box's list.
    void computerChosenFromList();

protected:
    void initChoice() override;
    void treeSelectionChanged(gcomputerEntry* entry) override;
    bool chosenComputers(std::vector<const gcomputerEntry*>& computers) override;
    void stationStarted(const gstr& name) override;

private:
    CRemoteComputerCombo* combo = nullptr;
    gcomputerEntry* chosen = nullptr;
};
