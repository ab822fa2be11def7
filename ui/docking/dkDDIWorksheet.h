#pragma once
// The document window of the workbook: maximising or restoring it repaints the whole workbook
// around it, whose free area changes with it.
#include "ui/qt/mdi.h"

class DKDDIWorksheet : public gmdiChildWnd {
public:
    void OnSysCommand(uint32_t command) override;
};
