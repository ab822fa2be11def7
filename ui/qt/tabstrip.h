#pragma once
// A row of tabs that a dialog puts in place of a control of its template: the texts are UTF-8,
// the tabs are numbered from 0 in the order they were added, and onChange hears the user's
// choices (and calls of choose), never select.
#include <QTabBar>

#include <cstdint>
#include <functional>

class gtabStrip : public QTabBar {
public:
    explicit gtabStrip(QWidget* parent = nullptr);

    void addTab(const char* utf8);
    int32_t selectedTab() const { return currentIndex(); }
    // Selects without telling onChange.
    void select(int32_t tab);
    // Selects as the user would.
    void choose(int32_t tab) { setCurrentIndex(tab); }

    std::function<void(int32_t tab)> onChange;
};
