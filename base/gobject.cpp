#include "base/gobject.h"

// The text is the program's constant: the key only views it.
gkeywordName::gkeywordName(const char* text) : key(text ? text : "") {}

gkeywordName::~gkeywordName() = default;
