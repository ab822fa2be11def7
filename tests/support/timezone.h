#pragma once
// Puts the process in the time zone of a POSIX TZ rule ("CET-1CEST,M3.5.0,M10.5.0/3") for
// the life of the object, so that local-time tests do not depend on the machine.
#include <cstdlib>
#include <string>
#include <time.h>

class timeZoneScope {
public:
    explicit timeZoneScope(const char* rule)
    {
        const char* old = std::getenv("TZ");
        had = old != nullptr;
        if (had)
            previous = old;
        setenv("TZ", rule, 1);
        tzset();
    }
    ~timeZoneScope()
    {
        if (had)
            setenv("TZ", previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    timeZoneScope(const timeZoneScope&) = delete;
    timeZoneScope& operator=(const timeZoneScope&) = delete;

private:
    bool had;
    std::string previous;
};
