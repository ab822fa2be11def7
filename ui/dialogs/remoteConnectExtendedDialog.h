#pragma once
// "Brancher station à distance" for a station of several computers: the operator moves
// computers from the tree of those that answered (or adds one with "A&utre...") to the list
// of computers to connect to, orders them by dragging, and names the station. The link tries
// them in the list's order. Templates 1548 (the administrator's) and 141.
#include <cstdint>

#include "ui/dialogs/remoteConnectBase.h"

class gdragListBox;

constexpr uint32_t iddRemoteConnectExtended = 141;
constexpr uint32_t iddRemoteConnectExtendedAdministrator = 1548;

class CRemoteConnectExtendedDialog : public gremoteConnectBase {
public:
    enum : uint32_t {
        idChosenComputers = 1004,
        idAdd = 1065,
        idRemove = 1064,
        idOther = 1008,
    };

    explicit CRemoteConnectExtendedDialog(gwindow* parent = nullptr);
    ~CRemoteConnectExtendedDialog() override;

    gdragListBox* chosenList() const { return list; }

    void updateOkButton() override;
    // ">> &Ajouter >>": the computer selected in the tree goes to the end of the list.
    void addSelected();
    // "<< &Enlever <<": the computer selected in the list goes back to the tree.
    void removeSelected();
    // "A&utre...": a computer that did not answer, asked for by name or address.
    void addOther();
    // The entry (from the tree or "A&utre...") goes to the list; stationName is proposed when
    // it is the first there and the operator typed no name (empty: its display name, unless
    // its name is an address).
    void moveToList(gcomputerEntry& entry, const gstr& stationName);

protected:
    void initChoice() override;
    void treeSelectionChanged(gcomputerEntry* entry) override;
    void treeDoubleClicked(gcomputerEntry* entry) override;
    bool chosenComputers(std::vector<const gcomputerEntry*>& computers) override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    gdragListBox* list = nullptr;
};
