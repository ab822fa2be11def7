#pragma once
// An environment variable set for the life of the object (PATH, LANG...), then as it was.
#include <cstdlib>
#include <string>

class environmentScope {
public:
    environmentScope(const char* name, const std::string& value) : name(name)
    {
        const char* old = std::getenv(name);
        had = old != nullptr;
        if (had)
            previous = old;
        setenv(name, value.c_str(), 1);
    }
    ~environmentScope()
    {
        if (had)
            setenv(name, previous.c_str(), 1);
        else
            unsetenv(name);
    }
    environmentScope(const environmentScope&) = delete;
    environmentScope& operator=(const environmentScope&) = delete;

private:
    const char* name;
    bool had = false;
    std::string previous;
};
