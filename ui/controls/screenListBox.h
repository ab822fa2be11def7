#pragma once
// The screen chooser of the new window dialogs: the listed screens of one station (this
// computer's or a linked one's), sorted by their text (title, else name) in the user's collation,
// letter case aside, each entry carrying its screen. A screen in alarm is red; a screen that has a window
// open carries the small screen picture. A station whose link is down shows the greyed line
// "Station non branchée", a station without listed screens "Station sans écran"; the list is
// disabled then.
//
// The entries point into the station's screen table, which the link thread replaces when the
// link comes up again and which this computer replaces when its station is reloaded. The list
// remembers the station's generations at its fill: an entry is drawn only while they hold,
// and tick (every 500 ms) lists the station again once they moved. A remote station's data
// are read under its lock. User-interface thread.
#include <cstdint>
#include <functional>

#include "network/gremoteStationRef.h"
#include "ui/qt/ownerdraw.h"

class gremoteStation;
class gscreen;
struct gbitmapObject;

class CScreenListBox : public gownerListBox {
public:
    explicit CScreenListBox(QWidget* parent = nullptr);
    ~CScreenListBox() override;

    // Lists the screens of the station (localStation: this computer's). 1 when a screen is
    // selected and the list enabled, 0 otherwise (null station, link down or ended, no screen).
    int fill(gremoteStation* station);
    // Shows the selected screen (gscreen::show) and answers 1; 0 without a station or a
    // screen, or when the station changed since the fill (the list is then filled again).
    int openSelected();
    // Every 500 ms while the dialog shows: the fill's answer when the station was listed
    // again, -1 when it was not.
    int tick();

    // What a double click does (the dialog's OK).
    std::function<void()> doubleClicked;

    gscreen* screenAt(int index) const;
    gremoteStation* station() const { return shown.station; }
    int32_t itemHeight() const { return entryHeight; }

protected:
    void DrawItem(gdeviceContext& dc, const gownerDrawItem& item) override;
    int32_t MeasureItem() override { return entryHeight; }
    void OnDoubleClick() override;

private:
    // True while the entries still point into the station's current screens; the caller
    // holds a remote station's lock.
    bool entriesCurrent() const;

    gremoteStationRef shown;
    const gbitmapObject* picture;
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    int32_t entryHeight = 0;
    int32_t pictureTop = 0;
    int32_t textOffset = 0;
};
