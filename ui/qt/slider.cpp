/*
 * Forwards the slider's value changes to onChange, with the widget's signals blocked while the
 * program itself sets the range or the position.
 */
#include "ui/qt/slider.h"

#include <QSignalBlocker>

gslider::gslider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setPageStep(1);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        if (onChange)
            onChange(position);
    });
}

void gslider::setRange(int32_t lowest, int32_t highest)
{
    // A new range can clamp the current value, which would otherwise emit valueChanged and reach
    // onChange.
    const QSignalBlocker quiet(this);
    QSlider::setRange(lowest, highest);
}

void gslider::setPos(int32_t position)
{
    const QSignalBlocker quiet(this);
    setValue(position);
}
