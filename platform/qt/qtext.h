#pragma once
// Where the system's Windows-1252 text meets Qt.
#include <QString>

#include "base/gstr.h"

QString toQString(const gstr& text);
QString toQString(const char* cp1252);
gstr fromQString(const QString& text);
// The text as shown without its mnemonics: "&x" shows x (not underlined), "&&" shows "&".
QString withoutMnemonics(const QString& text);
