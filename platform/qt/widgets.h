#pragma once
// The QWidget classes behind gwindow objects: each forwards its events to the window that
// handles it, when one does.
#include <QDialog>
#include <QWidget>

#include "platform/qt/window.h"

template <class Base>
class gwidgetFor : public Base, public gwidgetLink {
public:
    template <class... Args>
    explicit gwidgetFor(Args&&... args) : Base(std::forward<Args>(args)...)
    {
    }
    ~gwidgetFor() override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

using gwindowWidget = gwidgetFor<QWidget>;

class gdialogWidget : public gwidgetFor<QDialog> {
public:
    explicit gdialogWidget(QWidget* parent) : gwidgetFor<QDialog>(parent) {}
    // The close box and the dialog's own Escape handling become the command 2.
    void reject() override;
    void accept() override;
    void done(int result) override;
    bool allowDone = false;
};

// Counts the widget as busy in its own events, so that destroying its window meanwhile
// defers the widget's deletion until the event is over.
class gbusyWidget {
public:
    explicit gbusyWidget(gwidgetLink* l) : link(l) { ++link->busy; }
    ~gbusyWidget() { --link->busy; }
    gbusyWidget(const gbusyWidget&) = delete;
    gbusyWidget& operator=(const gbusyWidget&) = delete;

private:
    gwidgetLink* link;
};
