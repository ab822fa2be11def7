/*
 * Passes a station reader's progress to a bar in a modeless window. The dialog publishes itself
 * once the window is made and withdraws before destroying it.
 */
#include "ui/windows/stationLoadingDialog.h"

#include "resources/dialogs.h"

CStationLoadingDialog::CStationLoadingDialog() : gdialog(dialogTemplateOrEmpty(iddStationLoading)) {}

CStationLoadingDialog::~CStationLoadingDialog()
{
    // A dialog whose create failed published nothing, so it must not clear the published target.
    if (published)
        publishStationLoadProgress(nullptr);
    destroyWindow();
}

bool CStationLoadingDialog::create()
{
    if (!createModeless())
        return false;
    publishStationLoadProgress(this);
    published = true;
    return true;
}

bool CStationLoadingDialog::OnInitDialog()
{
    bar.subclassDlgItem(idLoadingProgress, *this);
    return true;
}

void CStationLoadingDialog::setLoadingProgressRange(uint32_t length)
{
    if (bar.exists())
        bar.setRange(length);
}

void CStationLoadingDialog::setLoadingProgressPos(uint32_t position)
{
    if (bar.exists())
        bar.setPos(position);
}
