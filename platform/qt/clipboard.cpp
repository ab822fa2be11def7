/*
 * Moves images to and from the system clipboard through Qt; a null image is refused and leaves the
 * clipboard as it was.
 */
#include "platform/qt/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

bool setClipboardImage(const QImage& image)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || image.isNull())
        return false;
    clipboard->setImage(image);
    return true;
}

QImage clipboardImage()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->image() : QImage();
}
