#pragma once
// Puts the process under a numeric locale whose decimal mark is not "." for the life of the
// object, so that tests can show that station files and the link keep the "C" convention.
// active() is false when no such locale is installed; the caller then skips.
#include <string>

class numericLocaleScope {
public:
    numericLocaleScope();
    ~numericLocaleScope();
    numericLocaleScope(const numericLocaleScope&) = delete;
    numericLocaleScope& operator=(const numericLocaleScope&) = delete;

    bool active() const { return !name.empty(); }
    const std::string& localeName() const { return name; }

private:
    std::string previous;
    std::string name;
};
