#pragma once
// Puts the process's environment under a French locale (LC_ALL) for the life of the object, so
// that the C library's collation of names is the French one; the previous environment comes
// back afterwards. active() is false when the system has no French locale; the caller then
// skips.
#include <optional>
#include <string>

class collationLocaleScope {
public:
    collationLocaleScope();
    ~collationLocaleScope();
    collationLocaleScope(const collationLocaleScope&) = delete;
    collationLocaleScope& operator=(const collationLocaleScope&) = delete;

    bool active() const { return !name.empty(); }

private:
    std::optional<std::string> previous;
    std::string name;
};
