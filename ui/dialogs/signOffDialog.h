#pragma once
// Sign-off here or at a linked computer (dialog 208 "Sortir"), opened by the main frame's
// sign-off command while a remote station exists. The list holds the places where this
// console has a user signed on: "(Locale)" while one is signed on at this keyboard, and the
// remote stations whose computer has our user. An empty list leaves only Annuler. OK signs
// off here through the sign-on service, or sends the linked computer the sign-off code; a
// station that is not connected shows string 109 and the dialog stays, since nothing was
// signed off. A write that fails shuts the link down (its thread closes it) and the dialog
// ends. User-interface thread.
#include "ui/qt/dialog.h"

class CStationComboBox;

constexpr uint32_t iddSignOff = 208;

class CSignOffDialog : public gdialog {
public:
    static constexpr uint32_t idStation = 1060;

    explicit CSignOffDialog(gwindow* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CStationComboBox* stations = nullptr; // in place of the template's list
};
