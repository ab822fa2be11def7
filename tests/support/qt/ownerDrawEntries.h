#pragma once
// The texts of an owner-drawn list or combo box, in their order.
#include <string>
#include <vector>

#include "ui/qt/ownerdraw.h"

inline std::vector<std::string> entries(const gownerListBox& box)
{
    std::vector<std::string> out;
    for (int i = 0; i < box.entryCount(); ++i)
        out.emplace_back(box.entryText(i).c_str());
    return out;
}

inline std::vector<std::string> entries(const gownerComboBox& box)
{
    std::vector<std::string> out;
    for (int i = 0; i < box.entryCount(); ++i)
        out.emplace_back(box.entryText(i).c_str());
    return out;
}
