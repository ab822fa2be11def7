#pragma once
// The QWidget classes behind gwindow objects: each forwards its events to the window that
// handles it, when one does.
#include <QDialog>
#include <QWidget>

class QMimeData;

#include "ui/qt/window.h"

template <class Base>
class gwidgetFor : public Base, public gwidgetLink {
public:
    template <class... Args>
    explicit gwidgetFor(Args&&... args) : Base(std::forward<Args>(args)...)
    {}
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
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void changeEvent(QEvent* e) override;
};

// The local files of a drag, when the widget takes dropped files and the drag carries any.
bool takesDroppedFiles(QWidget* widget, const QMimeData* data);
// Hands the local files of a drop to the widget's window; true when it took them.
bool deliverDroppedFiles(QWidget* widget, const QMimeData* data);

using gwindowWidget = gwidgetFor<QWidget>;

class gdialogWidget : public gwidgetFor<QDialog> {
public:
    explicit gdialogWidget(QWidget* parent) : gwidgetFor<QDialog>(parent) {}
    // The close box and the dialog's own Escape handling become the command 2.
    void reject() override;
    void accept() override;
    void done(int result) override;
    bool allowDone = false;

protected:
    // A key that the dialog and its controls leave alone, while the dialog is modal, is one of
    // the main window's modal accelerators, if it is.
    void keyPressEvent(QKeyEvent* e) override;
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
