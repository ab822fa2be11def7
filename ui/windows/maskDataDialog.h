#pragma once
// The operator's masks of every maskable register at once (dialog 269): each register of the
// open station whose MASK allows it, sorted by display name, checked while the operator has
// it masked. OK hands every entry's check, in list order, to one request that the
// request-queue thread runs without the dialog waiting; registers whose mask does not change
// are left alone there. The checks are read once, on OK; Cancel changes nothing.
// User-interface thread; the dialog holds register pointers, so the station's close ends it
// first.
#include <cstdint>

#include "ui/dialogs/registerDialog.h"

class CWidthListBox;

constexpr uint32_t iddMaskData = 269;

class CMaskDataDialog : public CRegisterDialog {
public:
    explicit CMaskDataDialog(gwindow* parent = nullptr);
    ~CMaskDataDialog() override;

    // The check list, while the dialog shows.
    CWidthListBox* registerList() const { return list; }

protected:
    bool OnInitRegisterDialog() override;
    void OnStationClosing() override;
    void OnOK() override;
    void OnDestroy() override;

private:
    CWidthListBox* list = nullptr; // a child of the dialog's window, which deletes it
};
