#pragma once
// The base of the program's combo boxes: when its list drops down it is made as wide as the
// longest entry needs (text, a vertical scroll bar and a small margin), never narrower than
// the box itself. An empty box asks for no width of its own.
#include <QComboBox>

#include <cstdint>

class COwnerComboBox : public QComboBox {
public:
    explicit COwnerComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}

    // The width the list asked for at its last drop-down: 0 for an empty box.
    int32_t droppedWidth() const { return dropped; }
    // Computes and applies the drop-down width; showPopup runs it before the list opens.
    void measureDropDown();

    void showPopup() override;

private:
    int32_t dropped = 0;
};
