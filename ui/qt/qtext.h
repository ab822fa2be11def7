#pragma once
// Where the system's Windows-1252 text meets Qt.
#include <QString>

#include <string_view>

#include "base/gstr.h"

QString toQString(const gstr& text);
QString toQString(const char* cp1252);
gstr fromQString(const QString& text);
// The text as shown without its mnemonics: "&x" shows x (not underlined), "&&" shows "&".
QString withoutMnemonics(const QString& text);

// The order of names in the lists an operator reads: the user's collation (ICU's, through Qt),
// letter case aside; 0 for texts it holds equal. Any thread.
int compareShown(const QString& a, const QString& b);
// The same for Windows-1252 texts: what the layer installs as the display collation of
// platform/collation.h.
int compareShownBytes(std::string_view a, std::string_view b);
