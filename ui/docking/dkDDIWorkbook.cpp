/*
 * Runs a frame whose centre is a document client owned by the frame itself. The constructor ties
 * two command ids to control bars looked up at the time of the command, CreateClient makes the
 * client, and OnDestroy frees it after the base class has finished. OnPaint works outward from the
 * client's rectangle, filling what the bars leave free.
 */
#include "ui/docking/dkDDIWorkbook.h"

#include "ui/qt/controlbar.h"

void DKDDIWorkbookClient::CalcWindowRect(grect& rect)
{
    // The margins come off before the base class runs, so it works from the reduced rectangle.
    rect.left += marginLeft;
    rect.top += marginTop;
    rect.right -= marginRight;
    rect.bottom -= marginBottom;
    gmdiClient::CalcWindowRect(rect);
}

DKDDIWorkbook::DKDDIWorkbook()
{
    for (uint32_t id : {idViewToolBar, idViewStatusBar}) {
        onCommand(id, [this, id] {
            if (gcontrolBar* bar = controlBar(id))
                ShowControlBar(bar, !bar->isBarVisible(), false);
        });
        onUpdate(id, [this, id](gcommandUi& ui) {
            // A missing bar disables the command and clears its check mark.
            gcontrolBar* bar = controlBar(id);
            ui.enable(bar != nullptr);
            ui.setCheck(bar && bar->isBarVisible() ? 1 : 0);
        });
    }
}

DKDDIWorkbook::~DKDDIWorkbook() = default;

bool DKDDIWorkbook::CreateClient()
{
    client = std::make_unique<DKDDIWorkbookClient>();
    if (createClientWindow(*client))
        return true;
    // A client whose window could not be made is dropped again, so workbookClient() returns null
    // after a failure.
    client.reset();
    return false;
}

void DKDDIWorkbook::OnDestroy()
{
    DKMDIFrameWnd::OnDestroy();
    forgetClient();
    client.reset();
}

void DKDDIWorkbook::OnPaint(gdeviceContext& dc, const grect&)
{
    grect clientRectangle = clientRect();
    gregion clip;
    // Without an existing client this stays empty, and the clip below becomes the whole client
    // rectangle.
    grect documents = client && client->exists() ? client->windowRect() : grect{};
    // Everything but the document area: the strips around it.
    clip.add({clientRectangle.left, clientRectangle.top, clientRectangle.right, documents.top});
    clip.add({clientRectangle.left, documents.bottom, clientRectangle.right, clientRectangle.bottom});
    clip.add({clientRectangle.left, documents.top, documents.left, documents.bottom});
    clip.add({documents.right, documents.top, clientRectangle.right, documents.bottom});
    if (documents.isEmpty())
        clip = gregion(clientRectangle);
    grect free;
    repositionBars(true, &free);
    if (free.isEmpty())
        return;
    dc.selectClipRegion(&clip);
    dc.fillSystemRect(free, gsystemColour::buttonFace);
    // A line is drawn along the bottom or right when free space stops short of that frame edge.
    bool shortBottom = free.bottom != clientRectangle.bottom;
    bool shortRight = free.right != clientRectangle.right;
    if (shortBottom)
        dc.fillSystemRect({free.left, free.bottom - 1, free.right, free.bottom}, gsystemColour::buttonHighlight);
    if (shortRight)
        dc.fillSystemRect({free.right - 1, free.top + 1, free.right, free.bottom}, gsystemColour::buttonHighlight);
    if (shortBottom)
        dc.fillSystemRect({free.left, free.bottom - 2, free.right, free.bottom - 1}, gsystemColour::buttonShadow);
    if (shortRight)
        dc.fillSystemRect({free.right - 2, free.top, free.right - 1, free.bottom - 2}, gsystemColour::buttonShadow);
    dc.selectClipRegion(nullptr);
}
