#pragma once
// Counts the paint events of a widget (a rendering of renderWindow among them), for tests that
// bound how often a window paints.
#include <QEvent>
#include <QObject>
#include <QWidget>

class paintCounter : public QObject {
public:
    explicit paintCounter(QWidget* watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
