#pragma once
// The serial ports of the uplink dialog: each entry a small picture and the port's name. The
// picture says the port's use: image 0 while the console answers on it as a bus device,
// image 1 while the open station polls devices on it (and it is no uplink), none for a free
// port. A port the station holds and that is no uplink shows in grey text, selected or not.
// The entries carry their bus port; the list follows the ports' state at each redraw. The
// entry that has the focus is framed with a dotted line.
// User-interface thread.
#include <cstdint>
#include <functional>

#include "ui/qt/ownerdraw.h"

class gqlbusPort;

class CImageListBox : public gownerListBox {
public:
    // The pictures' place in an entry, and where its text starts.
    static constexpr int32_t imageWidth = 15;
    static constexpr int32_t imageHeight = 12;
    static constexpr int32_t imageLeft = 3;
    static constexpr int32_t textIndent = 21;
    static constexpr int32_t minimumHeight = 14;

    explicit CImageListBox(QWidget* parent = nullptr);

    // Lists every bus port in the service's order and selects the first that is an uplink or
    // that the station leaves free (the first port when none is).
    void fillPorts();
    gqlbusPort* port(int index) const;
    int selectedIndex() const { return currentRow(); }
    // Runs when the user selects another entry.
    void onSelectionChanged(std::function<void()> watch);
    int32_t itemHeight() const { return entryHeight; }

    // Which picture the port shows: 0, 1, or -1 for none; and whether its text is grey.
    static int pictureOf(const gqlbusPort& port);
    static bool greyed(const gqlbusPort& port);

protected:
    void DrawItem(gdeviceContext& dc, const gownerDrawItem& item) override;
    int32_t MeasureItem() override { return entryHeight; }

private:
    int32_t entryHeight = minimumHeight;
    int32_t imageTop = 1;
};
