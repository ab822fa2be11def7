#pragma once
// The desktop's clipboard, for what windows copy to it.
#include <QImage>

// The image becomes the clipboard's content; false (the clipboard as it was) when there is no
// clipboard to put it on.
bool setClipboardImage(const QImage& image);
// The clipboard's image, or a null image.
QImage clipboardImage();

class gstr;
// Plain text (Windows-1252 bytes) becomes the clipboard's content; false without a clipboard.
bool setClipboardText(const gstr& text);
// The clipboard's plain text as Windows-1252 bytes; the null string when it holds no text.
gstr clipboardText();
