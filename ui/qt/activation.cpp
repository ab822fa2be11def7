/*
 * Asks Qt for the application's active modal widget, whichever window opened it, and does nothing
 * for a window that has no widget yet.
 */
#include "ui/qt/activation.h"

#include <QApplication>
#include <QWidget>

#include "ui/qt/window.h"

void bringLastActivePopupForward(gwindow& window)
{
    QWidget* own = window.qwidget() ? window.qwidget()->window() : nullptr;
    if (!own)
        return;
    QWidget* popup = QApplication::activeModalWidget();
    if (!popup)
        popup = own;
    if (popup == QApplication::activeWindow())
        return;
    if (popup != own)
        own->show();
    popup->raise();
    popup->activateWindow();
}
