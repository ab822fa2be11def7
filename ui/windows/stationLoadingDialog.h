#pragma once
// The window shown while a station file is read (dialog 274, "Chargement de la station"): its
// progress bar follows the reader, which finds it published while the window exists.
#include <cstdint>

#include "station/gstationReader.h"
#include "ui/controls/progressBar.h"
#include "ui/qt/dialog.h"

constexpr uint32_t iddStationLoading = 274;
constexpr uint32_t idLoadingProgress = 1234;

class CStationLoadingDialog : public gdialog, public gstationLoadProgress {
public:
    CStationLoadingDialog();
    // Unpublishes the bar and destroys the window.
    ~CStationLoadingDialog() override;

    // Shows the window (modeless, without a parent) and publishes its bar.
    bool create();

    void setLoadingProgressRange(uint32_t length) override;
    void setLoadingProgressPos(uint32_t position) override;
    CProgressBar& progressBar() { return bar; }

protected:
    bool OnInitDialog() override;

private:
    CProgressBar bar;
    bool published = false;
};
