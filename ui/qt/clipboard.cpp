/*
 * Passes images and text to and from Qt's clipboard, with toQString and fromQString converting the
 * text. Each function fetches the clipboard anew and returns failure or an empty result when there
 * is none.
 */
#include "ui/qt/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "base/gstr.h"
#include "ui/qt/qtext.h"

bool setClipboardImage(const QImage& image)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A null image is turned away before setImage, so the old content stays.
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

bool setClipboardText(const gstr& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(toQString(text));
    return true;
}

gstr clipboardText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasText())
        return gstr();
    return fromQString(data->text());
}
