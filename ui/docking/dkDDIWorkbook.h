#pragma once
// The workbook frame: the docking frame with a document area of its own (the workbook
// client, whose margins the frame's layout leaves around it), its own background and the
// commands that show and hide its tool bar and status bar. Its document windows show as
// ordinary document windows, without a tab strip.
#include <cstdint>
#include <memory>

#include "ui/qt/mdi.h"
#include "ui/docking/dkMDIFrameWnd.h"

// The bar commands of the frame: each shows or hides the bar of that window id.
constexpr uint32_t idViewToolBar = 59392;
constexpr uint32_t idViewStatusBar = 59393;

class DKDDIWorkbookClient : public gmdiClient {
public:
    // Margins around the document area (pixels), all 0.
    int32_t marginLeft = 0;
    int32_t marginTop = 0;
    int32_t marginRight = 0;
    int32_t marginBottom = 0;

    // The rectangle the frame's layout leaves, less the margins.
    void CalcWindowRect(grect& rect) override;
};

class DKDDIWorkbook : public DKMDIFrameWnd {
public:
    DKDDIWorkbook();
    ~DKDDIWorkbook() override;

    // The client object: from the document area's creation to the frame's destruction.
    DKDDIWorkbookClient* workbookClient() const { return client.get(); }

    // The free area in the face colour with a highlighted and a shadowed line where it does
    // not reach the frame's edges; never over the document area.
    void OnPaint(gdeviceContext& dc, const grect& area) override;
    void OnDestroy() override;

protected:
    bool CreateClient() override;

private:
    std::unique_ptr<DKDDIWorkbookClient> client;
};
