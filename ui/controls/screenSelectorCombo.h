#pragma once
// The tool bar's screen selector: the listed screens of one station, sorted by their text
// (title, else name) in the user's collation, each entry carrying its screen. The selected screen's text is red while
// one of its indicators is in alarm; the tool bar asks for a refresh at each idle moment and
// the box repaints only when that state changed since it last drew. Choosing an entry posts
// the selector's command to the application's main window, once per choice.
#include <cstdint>

#include "network/gremoteStationRef.h"
#include "ui/controls/ownerComboBox.h"

class gscreen;

// The command the selector posts, and its window id on the tool bar.
constexpr uint32_t idScreenSelector = 57654;

class CScreenSelectorCombo : public COwnerComboBox {
public:
    explicit CScreenSelectorCombo(QWidget* parent = nullptr);
    ~CScreenSelectorCombo() override;

    // Lists the screens of that screen's station that are listed in menus and selects it.
    void fill(gscreen* screen);
    // Lists the station's screens (this computer's: localStation) that are listed in menus,
    // selecting shown when it is one of them.
    void fill(gremoteStation* listed, gscreen* shown);
    void clear();
    // The station whose screens are listed; null while none is.
    gremoteStation* listedStation() const { return station.station; }
    // True while the entries are the screens their station holds now.
    bool entriesCurrent() const { return station.linkedObjectsCurrent(); }
    // Shows the selected screen: its window comes forward, or it opens (a screen outside the
    // menus in its dialog). False when nothing is selected or its station let it go.
    bool showSelected();
    // Repaints when the selected screen's alarm state differs from the one last drawn.
    void refreshAlarmColour();

    // Null past the end and once a linked station's screens were dropped with its link.
    gscreen* screenAt(int index) const { return station.linkedObjectsCurrent() ? listedAt(index) : nullptr; }
    gscreen* selectedScreen() const { return screenAt(selectedIndex()); }
    // The alarm state the selected entry was last drawn with; -1 when unknown.
    int32_t lastAlarmState() const { return lastAlarm; }
    // The entries' height: "Bogus" in the default GUI font, plus 2.
    int32_t entryHeight();

protected:
    void OnChoice() override;
    void DrawItem(gdeviceContext& dc, const gownerDrawItem& item) override;
    int32_t MeasureItem() override { return entryHeight(); }

private:
    gscreen* listedAt(int index) const { return static_cast<gscreen*>(entryData(index)); }

    gremoteStationRef station;
    int32_t lastAlarm = -1;
};
