#pragma once
// A plain area that a function paints, for drawings that belong to a dialog (a preview).
#include <QPainter>
#include <QWidget>

#include <functional>

#include "platform/drawing.h"

class gpaintedWidget : public QWidget {
public:
    // paint draws the whole area, given in the widget's pixels.
    explicit gpaintedWidget(std::function<void(QPainter&, const grect&)> paint, QWidget* parent = nullptr)
        : QWidget(parent), painting(std::move(paint))
    {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (painting)
            painting(p, {0, 0, width(), height()});
    }

private:
    std::function<void(QPainter&, const grect&)> painting;
};
