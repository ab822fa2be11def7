#pragma once
// Where the system's Windows-1252 text meets Qt.
#include <QString>

#include "base/gstr.h"

QString toQString(const gstr& text);
QString toQString(const char* cp1252);
gstr fromQString(const QString& text);
