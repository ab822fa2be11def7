#pragma once
// Dialog 167 "Calibrage": the operator's calibration points of the station's calibratable
// analog registers. The dialog edits a copy of one register's calibration at a time: "Mettre"
// puts the new value at the raw value shown (replacing the point of that raw value, if any),
// "Supprimer" removes the selected points, "Défaut" takes the station file's points and
// "Rétablir" the register's again; "Appliquer" and OK hand the copy to the register, which
// keeps it in the store (or forgets the stored points when they are the station file's), and
// wait until the register's values have been calibrated again. The current value previews the
// copy on the register's live raw value, every 100 ms.
//
// Changing the register while the copy is modified asks whether to apply it first: Cancel
// keeps the previous register with its edits, Yes applies as "Appliquer" does. A logarithmic
// curve takes only calibrated values above 0, as the store does.
#include <cstdint>

#include "registers/gcalibration.h"
#include "ui/controls/extentListBox.h"
#include "ui/controls/numberEdit.h"
#include "ui/dialogs/registerDialog.h"

class gregister;
class gregisterAnalogSupplement;

class CCalibrationDialog : public CRegisterDialog {
public:
    // Controls of the template.
    enum : uint32_t {
        idRegisterList = 1081,
        idRawValue = 1084,
        idCurrentValue = 1085,
        idSetPoint = 1086,
        idNewValue = 1087,
        idGraph = 1095,
        idPointList = 1096,
        idApply = 1078,
        idDeletePoints = 1142,
        idRevert = 1164,
        idDefault = 1175,
        idRawLabel = 1169,
        idCurrentLabel = 1170,
        idNewLabel = 1171,
        idPointsLabel = 1172,
        idRawColumn = 1173,
        idCalibratedColumn = 1174,
    };

    // Opens on the register when it is a calibratable analog one, else on the first of the
    // sorted list. The template must be there (gresourceException otherwise).
    explicit CCalibrationDialog(gregister* initial = nullptr, gwindow* parent = nullptr);

    // What the dialog shows and edits; for tests.
    gregisterAnalogSupplement* currentRegister() const { return current; }
    const gcalibration& editedCalibration() const { return copy; }
    bool isModified() const { return modified; }

    // The buttons' work, as their commands run it.
    void selectRegister();
    void setPoint();
    void deletePoints();
    void apply();
    void revert();
    void takeDefault();
    void showValues();

protected:
    bool OnInitRegisterDialog() override;
    void OnStationClosing() override;
    void OnOK() override;
    void OnTimer(uint32_t timerId) override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    void fillPoints();
    void setModified(bool on);
    void applyTo(gregisterAnalogSupplement& supplement);
    void refuseNewValue(int textId);

    gregister* initialRegister;
    bool modified = false;
    gcalibration copy;
    int32_t currentIndex = -1;
    gregisterAnalogSupplement* current = nullptr;
    CNumberEdit rawEdit;
    CNumberEdit newEdit;
    CNumberEdit currentEdit;
    CExtentListBox registerList;
};
