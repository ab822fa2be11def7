#pragma once
// The network window's list: "(Locale)" for this computer first, then every remote station
// whose link has not ended, by name. An entry's picture tells its link: the tree's line alone
// while not linked (the text grey), a green box while linked, a red box while linked with
// alarms waiting for acknowledgement, a yellow box while linked with values that are not
// current (a register in error: its device does not answer). Selection is not shown: the list
// is for looking. Every tick of its timer it compares gnetworkChangeCount with the value it
// last saw, and looks at the stations' values, and redraws when either changed; only refill
// rebuilds the entries. A double click or Enter on an entry shows that station's next screen
// in alarm. User-interface thread.
#include <cstdint>
#include <vector>

#include "ui/controls/iconListBox.h"

class CStationListBox : public giconListBox {
public:
    static constexpr giconLayout shape{276, 23, 18, 18, 5, 31};
    // The width from which the horizontal extent grows.
    static constexpr int32_t leastWidth = 200;
    enum picture : int { notLinked = 0, linked = 1, linkedWithAlarms = 2, linkedNotCurrent = 3 };

    explicit CStationListBox(QWidget* parent = nullptr);

    // Rebuilds the entries from the table of remote stations, updates held back meanwhile.
    void refill();
    // The entries' total height.
    int32_t getTotalHeight() const { return entryCount() * itemHeight(); }

    // The picture and whether the text is grey, for the station of an entry; notCurrent says
    // that its values are not all current.
    static int pictureOf(const gremoteStation* station, bool notCurrent = false);
    static bool greyed(const gremoteStation* station);
    // Whether the station has a register in error that is not masked: 1 yes, 0 no, -1 not
    // known now (a linked station's lock was busy; its link thread holds it while it closes
    // the station's windows, so the window's thread never waits for it).
    static int valuesNotCurrent(const gremoteStation* station);
    // What the entry's picture last showed of its station's values.
    bool entryNotCurrent(int index) const;
    // Shows the entry's station's next screen in alarm, when it has one.
    void showNextScreenInAlarm(int index);

protected:
    void DrawItem(gdeviceContext& dc, const gownerDrawItem& item) override;
    void OnTimer() override;
    void OnDoubleClickAt(int index) override { showNextScreenInAlarm(index); }
    bool OnEnter() override;

private:
    // Looks at every entry's station's values again; true when one changed.
    bool refreshValueStates();

    std::vector<char> notCurrent; // by entry
};
