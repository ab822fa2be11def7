#pragma once
// Dialog 164 "Usagers": the accounts, with the name, level and session duration of the one
// selected, its password, and accounts added and deleted. Every edit is made on a copy of the
// table; OK puts the copy in place in one step under the sign-on lock, saves it and journals
// (and sends to the linked computers) each account created, deleted or renamed and each level
// or session duration changed, with the operator who made it; Cancel drops it. "&Supprimer"
// asks first. The built-in account and that of the user signed on here keep level 4 (their
// level list shows "Administrateur", disabled) and cannot be deleted.
//
// The entry shown is committed before the selection moves, before "&Nouveau..." and at OK: a
// name typed over it (unless the edit was emptied, which keeps the name), its level and its
// duration. A name another account has, minutes beyond 59, or a duration beyond what 32 bits
// of milliseconds hold (1193 h 02 min), is refused with its message and the entry stays
// selected, unchanged.
// User-interface thread.
#include <cstdint>
#include <unordered_map>

#include "network/guser.h"
#include "ui/qt/dialog.h"
#include "ui/controls/extentListBox.h"
#include "ui/controls/integerEdit.h"

constexpr uint32_t iddUsers = 164;

class CUsersDialog : public gdialog {
public:
    enum : uint32_t {
        idUsers = 1063,
        idName = 1146,
        idLevelLabel = 1174,
        idLevel = 1069,
        idHours = 1076,
        idHoursSpin = 1077,
        idHoursUnit = 1173,
        idMinutes = 1078,
        idMinutesSpin = 1079,
        idMinutesUnit = 1180,
        idChangePassword = 1057,
        idDelete = 1142,
        idNew = 1065,
    };
    static constexpr uint32_t mostHours = 9999;
    static constexpr uint32_t lastMinute = 59;
    // The session durations a 32-bit millisecond count holds: 1193 h 02 min (and 47 s).
    static constexpr uint64_t longestSession = 0xffffffffu;

    explicit CUsersDialog(gwindow* parent = nullptr);
    ~CUsersDialog() override;

    // The copy being edited, and the record shown (null before the first).
    const guserTable& accounts() const { return copy; }
    const guser* currentAccount() const { return current; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    void showAccount(guser* user);
    bool commitCurrent();
    void selectionChanged();
    void addAccount();
    void deleteAccount();
    void changePassword();
    void stepHours(int step);
    void stepMinutes(int step);
    bool keepsAdministrator(const guser* user) const { return user == self || (user && user->builtIn); }

    guserTable copy;
    // Each copy's record in the real table, so that the sign-on can follow its account.
    std::unordered_map<guser*, guser*> originals;
    // The copy of the user signed on at this keyboard, if any.
    guser* self = nullptr;
    CExtentListBox users;
    CIntegerEdit hours;
    CIntegerEdit minutes;
    int32_t currentIndex = -1;
    guser* current = nullptr;
};
