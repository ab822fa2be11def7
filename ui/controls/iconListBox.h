#pragma once
// The base of the list boxes that draw each entry as a small picture followed by its text: the
// computers of a remote station, the stations of the network window, the connections of the
// remote stations dialog. An entry is as high as "Bogus" in the default GUI font plus 2, never
// lower than the box's minimum, and its picture is centred in that height. The pictures are one
// strip of equal images whose white shows the entry's background.
//
// The station lists keep a counted station reference in each entry, so that a station stays
// while it is listed; they watch a change counter on a timer and redraw (never refill) when it
// moved since they last looked. User-interface thread.
#include <atomic>
#include <cstdint>
#include <functional>

#include "network/gremoteStationRef.h"
#include "ui/qt/iconlist.h"

class gremoteStation;

// Where a box's pictures and texts go.
struct giconLayout {
    int bitmapId = 0;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t minimumHeight = 0;
    int32_t imageLeft = 0;
    int32_t textIndent = 0;
};

class giconListBox : public gdataListBox {
public:
    // The entries' station references are released.
    ~giconListBox() override;

    int32_t itemHeight() const { return entryHeight; }
    int32_t imageTop() const { return pictureTop; }
    const giconLayout& layout() const { return shape; }

    // Entries that hold a station reference (the station lists): the entry's station, null
    // when it has none; localStation for this computer's.
    gremoteStation* stationAt(int index) const;

    // The change counter's value when the box last filled or redrew for it.
    int32_t seenChangeCount() const { return seenCount; }
    // The box looks at its change counter every period ms; 0 stops looking.
    void watchChangeCount(int periodMs);

protected:
    // counter: what the box watches (null: nothing).
    giconListBox(const giconLayout& layout, const std::atomic<int32_t>* counter, QWidget* parent);

    int32_t MeasureItem() override { return entryHeight; }
    // The common drawing: the entry's background, picture (-1: none), text, and with
    // focusFrame the dotted frame of the entry that has the focus.
    void drawEntry(gdeviceContext& dc, const gownerDrawItem& item, gcolour text, gcolour background, int picture,
                   bool focusFrame);

    // A new entry at that place holding a reference to the station.
    void insertStation(int at, const gstr& text, gremoteStation* station);
    // The stations of the table that have not ended, each inserted in name order (the user's
    // collation, letter case aside); answers the widest of widest and the names as width measures them.
    int32_t insertLiveStations(const std::function<int32_t(const gstr&)>& width, int32_t widest);
    // Every entry's reference released, last to first, and the entries removed.
    void releaseStations();
    // The entry's reference released and the entry removed.
    void removeStationEntry(int index);
    // The counter's value now, remembered as seen.
    void rememberChangeCount();

    void OnTimer() override;

private:
    giconLayout shape;
    const std::atomic<int32_t>* watched;
    int32_t entryHeight = 0;
    int32_t pictureTop = 0;
    int32_t seenCount = 0;
};
