#pragma once
// Dialog 166 "Privilèges d'usagers": the user level each of the eleven operator actions
// needs, one list of the four levels a row. "&Défauts" shows the default levels without
// storing them; OK sets every level of this computer's record and writes the eleven to the
// settings, both under the sign-on lock, so that an action check never sees half of them.
// A stored level above 4, which closes its action to everyone, is a fifth choice of its list
// ("Personne (niveau 5)"); one below 1 shows no choice. Either is kept unless another is
// chosen. Cancel changes nothing. User-interface thread.
#include <array>
#include <cstdint>

#include "definition/gsignOnState.h"
#include "ui/qt/dialog.h"

constexpr uint32_t iddPrivileges = 166;

class CPrivilegesDialog : public gdialog {
public:
    // The level list of each action, in the record's order (gaction).
    static constexpr std::array<uint32_t, gsignOnState::actionCount> levelLists = {1080, 1075, 1073, 1074, 1078, 1070,
                                                                                   1077, 1071, 1076, 1139, 1140};
    static constexpr uint32_t idDefaults = 1079;

    explicit CPrivilegesDialog(gwindow* parent = nullptr);
    ~CPrivilegesDialog() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    void showLevels(const std::array<int32_t, gsignOnState::actionCount>& levels);
};
