/*
 * Carries the maximised state from one document window to the next through the main frame's
 * maximizeChildren, written on size changes and read at creation.
 */
#include "ui/windows/childFrame.h"

#include "ui/windows/mainFrame.h"

namespace {
// Null when the MDI frame is not a CMainFrame; both callers then leave the flag alone.
CMainFrame* mainFrameOf(gmdiChildWnd& child) { return dynamic_cast<CMainFrame*>(child.mdiFrame()); }
}

bool CChildFrame::PreCreateWindow(gcreateParams& params)
{
    if (CMainFrame* frame = mainFrameOf(*this); frame && frame->maximizeChildren)
        params.style |= wsVisible | wsMaximize;
    return DKDDIWorksheet::PreCreateWindow(params);
}

void CChildFrame::OnSize(uint32_t type, int32_t cx, int32_t cy)
{
    DKDDIWorksheet::OnSize(type, cx, cy);
    CMainFrame* frame = mainFrameOf(*this);
    if (!frame)
        return;
    if (type == sizeRestored || type == sizeMinimized)
        frame->maximizeChildren = 0;
    else if (type == sizeMaximized)
        frame->maximizeChildren = 1;
}
