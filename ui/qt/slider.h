#pragma once
// A horizontal track bar that a dialog puts in place of a control of its template: a thumb
// on a scale of whole positions from its minimum (left) to its maximum (right), with a tick
// at each. onChange hears the user's moves (and those of moveTo), never setPos.
#include <QSlider>

#include <cstdint>
#include <functional>

class gslider : public QSlider {
public:
    explicit gslider(QWidget* parent = nullptr);

    void setRange(int32_t lowest, int32_t highest);
    int32_t pos() const { return value(); }
    // Places the thumb without telling onChange; a position off the scale goes to its end.
    void setPos(int32_t position);
    // Moves the thumb as the user would.
    void moveTo(int32_t position) { setValue(position); }
    // The track bar takes the focus from Tab and from its label's shortcut.
    void enableTabStop() { setFocusPolicy(Qt::StrongFocus); }

    std::function<void(int32_t position)> onChange;
};
