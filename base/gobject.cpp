#include "base/gobject.h"

#include <cstring>

gkeywordName::gkeywordName(const char* text)
{
    // The text is the program's constant: the key only points at it.
    key.data = const_cast<char*>(text ? text : "");
    key.length = static_cast<int32_t>(std::strlen(key.data));
}

gkeywordName::~gkeywordName()
{
    // The borrowed text must not reach gstr's destructor.
    key.detach();
}
