/*
 * Invalidates the frame on maximise or restore, ignoring the command's low four bits, which
 * Windows reserves.
 */
#include "ui/docking/dkDDIWorksheet.h"

void DKDDIWorksheet::OnSysCommand(uint32_t command)
{
    uint32_t what = command & 0xFFF0;
    if ((what == scMaximize || what == scRestore) && mdiFrame())
        mdiFrame()->invalidate();
    gmdiChildWnd::OnSysCommand(command);
}
