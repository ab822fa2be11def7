#pragma once
// The document window of the workbook: maximising or restoring it repaints the whole workbook
// around it, whose free area changes with it.
#include "platform/qt/mdi.h"

class DKDDIWorksheet : public gmdiChildWnd {
public:
    void OnSysCommand(uint32_t command) override;
};
