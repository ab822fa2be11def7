#pragma once
// The computers of one remote station, in the station's order. The arrow marks the computer
// at the current index, whether the link to it is up (its text normal) or still being tried
// (its text grey); the computers before it, already tried in vain, are red; those after it
// grey. User-interface thread.
#include <cstdint>

#include "ui/controls/iconListBox.h"

class CComputerListBox : public giconListBox {
public:
    static constexpr giconLayout shape{260, 8, 7, 9, 3, 16};

    explicit CComputerListBox(QWidget* parent = nullptr);

    // Lists the station's computer names, copied under the station's lock.
    void fill(gremoteStation& station);
    // The computer being tried or connected (-1: none) and whether the link to it is up; the
    // list is redrawn when either changed.
    void setState(int32_t index, int32_t connected);
    int32_t currentIndex() const { return current; }
    int32_t isConnected() const { return connectedFlag; }

    // How an entry is shown: the arrow, and the text's colour.
    enum class textKind { failed, current, waiting, selected };
    textKind textKindOf(int index, bool selected) const;
    bool hasArrow(int index) const { return index == current; }

protected:
    void DrawItem(gdeviceContext& dc, const gownerDrawItem& item) override;

private:
    int32_t current = -1;
    int32_t connectedFlag = 0;
};
