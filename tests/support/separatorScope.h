#pragma once
// The user's conventions with that decimal separator for the life of the object; the desktop's
// come back after.
#include "platform/locale.h"

class separatorScope {
public:
    explicit separatorScope(const char* separator)
    {
        localeConventions conventions;
        conventions.decimalSeparator = separator;
        setUserLocale(&conventions);
    }
    ~separatorScope() { setUserLocale(nullptr); }
    separatorScope(const separatorScope&) = delete;
    separatorScope& operator=(const separatorScope&) = delete;
};
