#pragma once
// The frame of the document windows that show station screens: it opens maximised while the
// main frame's document windows are, and tells the main frame when one is maximised, restored
// or minimised.
#include "ui/docking/dkDDIWorksheet.h"

class CChildFrame : public DKDDIWorksheet {
public:
    bool PreCreateWindow(gcreateParams& params) override;
    void OnSize(uint32_t type, int32_t cx, int32_t cy) override;
};
