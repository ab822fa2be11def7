#pragma once
// What a system error number means, in French whatever the machine's locale: the console tells
// its operator why a file, a folder or a device failed in the language of its other texts.
#include <string>

// UTF-8; an error without a text of its own gives "erreur système N".
std::string systemErrorText(int error);
// The same in the system's code page (Windows-1252), for the model's texts: the journal and
// the boxes convert those to UTF-8 again, so the UTF-8 form there would be encoded twice.
std::string systemErrorTextCp1252(int error);
