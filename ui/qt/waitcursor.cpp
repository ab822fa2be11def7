/*
 * Pushes a wait cursor on Qt's override stack and pops it at destruction, so nested objects
 * balance.
 */
#include "ui/qt/waitcursor.h"

#include <QCursor>
#include <QGuiApplication>

gwaitCursor::gwaitCursor() : shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
{
    if (shown)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

gwaitCursor::~gwaitCursor()
{
    if (shown)
        QGuiApplication::restoreOverrideCursor();
}
