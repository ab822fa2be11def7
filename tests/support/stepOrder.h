#pragma once
// Checks of the ordered step lists (station open and close, start-up and shutdown): a test
// names the order in which the services depend on each other, and the list must hold its
// steps in that order, only those whose service exists.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

// Every step is one of order's names, and they come in order's order.
inline bool isInOrder(const std::vector<std::string>& steps, const std::vector<std::string>& order)
{
    auto at = order.begin();
    for (const std::string& s : steps) {
        at = std::find(at, order.end(), s);
        if (at == order.end())
            return false;
        ++at;
    }
    return true;
}

template <typename stepType>
std::vector<std::string> namesOf(std::span<const stepType> steps)
{
    std::vector<std::string> names;
    for (const stepType& s : steps)
        names.emplace_back(s.name);
    return names;
}
