#pragma once
// The base of the operator's register dialogs: it enters the dialog in the list that the
// station's close asks (registers/gregisterDialogs.h) while its window exists. When the station
// closes under it, OnStationClosing runs: the dialog drops what it holds of the station, and
// the dialog ends with 2 (Cancel) without running OnCancel. From then on stationClosed() is
// true and nothing of the dialog may reach the station: code that waited (a waited request,
// a message box) checks it before going on.
#include "ui/qt/dialog.h"

class CRegisterDialog : public gdialog {
public:
    using gdialog::gdialog;
    ~CRegisterDialog() override;

    bool stationClosed() const { return closedUnder; }

protected:
    // The dialog's own initialisation, once it is entered in the list.
    virtual bool OnInitRegisterDialog() { return true; }
    // Forget every register, device and supplement; the default forgets nothing.
    virtual void OnStationClosing() {}

    bool OnInitDialog() final;
    void OnDestroy() override;
    int64_t OnMessage(gwindowMessage& message) override;

private:
    bool entered = false;
    bool closedUnder = false;
};
