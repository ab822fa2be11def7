#pragma once
// "Nouvelle fenêtre": a window on one screen of a station. CNewWindowDialog (dialog 155) lets
// the operator choose the station first, "(Locale)" or a linked computer's; with no remote
// station the main window runs CLocalNewWindowDialog (dialog 156), which lists this computer's
// screens alone. OK (or a double click on a screen) opens or raises the screen's window and
// ends the dialog; it is enabled only while the list offers a screen. Every 500 ms the list
// follows its station: a link that came up again lists the station anew, a change of alarms
// redraws it. User-interface thread.
#include <cstdint>

#include "ui/qt/dialog.h"

class CScreenListBox;
class CStationComboBox;
class gremoteStation;

constexpr uint32_t iddNewWindow = 155;
constexpr uint32_t iddLocalNewWindow = 156;

class CLocalNewWindowDialog : public gdialog {
public:
    enum : uint32_t { idScreenList = 1050 };
    // How often the list follows its station.
    static constexpr uint32_t refreshMilliseconds = 500;

    explicit CLocalNewWindowDialog(gwindow* parent = nullptr);
    ~CLocalNewWindowDialog() override;

    // While the dialog shows.
    CScreenListBox* screenList() const { return list; }

protected:
    CLocalNewWindowDialog(const gdialogTemplate& dialogTemplate, gwindow* parent);
    bool OnInitDialog() override;
    void OnOK() override;
    void OnTimer(uint32_t timerId) override;
    // Lists the station's screens and enables OK by the result.
    void listStation(gremoteStation* station);

    CScreenListBox* list = nullptr;
};

class CNewWindowDialog : public CLocalNewWindowDialog {
public:
    enum : uint32_t { idStationCombo = 1060 };

    explicit CNewWindowDialog(gwindow* parent = nullptr);
    ~CNewWindowDialog() override;

    CStationComboBox* stationCombo() const { return combo; }

protected:
    bool OnInitDialog() override;

private:
    CStationComboBox* combo = nullptr;
};
