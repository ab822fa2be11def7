#pragma once
// The base of the program's combo boxes: when its list drops down it is made as wide as the
// longest entry needs (text, a vertical scroll bar and a small margin), never narrower than
// the box itself. An empty box asks for no width of its own.
#include <cstdint>

#include "ui/qt/ownerdraw.h"

class COwnerComboBox : public gownerComboBox {
public:
    explicit COwnerComboBox(QWidget* parent = nullptr) : gownerComboBox(parent) {}

    // Computes and applies the drop-down width; the list runs it before it opens.
    void measureDropDown();

protected:
    void OnDropDown() override { measureDropDown(); }
};
