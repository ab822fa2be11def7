#pragma once
// The command list of the port diagnostics dialog: for one port, the commands of one of its
// three sequences (0 the polling sequence; 1 the first initialisation and 2 the
// re-initialisation of each device, its lists in the order the port numbers them), each entry
// at the position the port gave the command in that sequence. An entry's colour says how the
// command's last exchange ended; a small marker stands before the command the port runs now.
// A command followed by n commands that belong with it shows them as "- " entries.
//
// While it is filled no port is the diagnosed one; at the end the listed port is (its progress
// then reaches the dialog, which passes it on through setActiveItem and setItemState).
// User-interface thread.
#include <cstdint>

#include "platform/drawing.h"
#include "ui/qt/ownerdraw.h"

class g2portRequest;
class jserialPort;

class CPortListBox : public gownerListBox {
public:
    static constexpr int32_t sequenceCount = 3;
    static constexpr int32_t textLeft = 16;
    static constexpr int32_t markerLeft = 3;
    static constexpr int32_t markerWidth = 8;
    static constexpr int32_t markerHeight = 7;
    static constexpr int32_t minimumItemHeight = 9;

    // The entries' height comes from "Bogus" in the font (the default GUI font when null).
    explicit CPortListBox(QWidget* parent = nullptr, const gfontObject* measureFont = nullptr);

    // Lists the port's commands of the sequence; nothing happens when force is false and the
    // sequence is the one shown.
    void refill(jserialPort* port, int32_t tab, bool force);
    // The port started the command at that position of the sequence.
    void setActiveItem(int32_t position, int32_t tab);
    // A command of the sequence ended with that state (an exchangeOutcome's number).
    void setItemState(int32_t position, int32_t tab, int32_t state);

    int32_t shownTab() const { return tab; }
    int32_t markerPosition() const { return marker; }
    int32_t itemState(int index) const;
    int32_t itemHeight() const { return entryHeight; }
    int32_t markerTop() const { return markerOffset; }
    jserialPort* listedPort() const { return port; }
    // The text colour of an unselected entry of that state.
    static gcolour stateColour(gdeviceContext& dc, int32_t state);

protected:
    void DrawItem(gdeviceContext& dc, const gownerDrawItem& item) override;
    int32_t MeasureItem() override { return entryHeight; }

private:
    void addCommands(g2portRequest* first, int32_t& widest);
    void redrawNow(int32_t position);
    void redrawLater(int32_t position);

    jserialPort* port = nullptr;
    int32_t tab = -1;
    int32_t marker = -1;
    int32_t entryHeight = minimumItemHeight;
    int32_t markerOffset = 1;
};
