/*
 * Lists one station's menu screens as raw pointers into that station's screen table. Drawing,
 * showing and the alarm refresh therefore run inside withShownScreens and look the pointer up with
 * tableHoldsScreen before following it. DrawItem and refreshAlarmColour share lastAlarm: drawing
 * the closed face records the state, a refresh compares it with the present one and asks for a
 * repaint when they differ.
 */
#include "ui/controls/screenSelectorCombo.h"

#include "ui/controls/shownScreens.h"

#include "base/gdatabaseTable.h"
#include "base/jhash.h"
#include "network/gremoteStation.h"
#include "ui/qt/painter.h"
#include "ui/qt/window.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"

namespace {
const gcolour alarmColour = rgbColour(255, 0, 0);
}

CScreenSelectorCombo::CScreenSelectorCombo(QWidget* parent) : COwnerComboBox(parent) {}

CScreenSelectorCombo::~CScreenSelectorCombo() = default;

int32_t CScreenSelectorCombo::entryHeight()
{
    // A one-pixel image supplies a device context to measure with, so the height can be had
    // outside any painting.
    gimageContext measure(1, 1);
    measure.dc().selectFont(defaultGuiFont());
    return measure.dc().textExtent("Bogus", 5).cy + 2;
}

void CScreenSelectorCombo::fill(gscreen* screen)
{
    if (!screen) {
        clear();
        return;
    }
    fill(screen->station, screen);
}

// Sorts by insertion as it walks the hash table, whose own order means nothing to the user. A null
// station leaves the box empty.
void CScreenSelectorCombo::fill(gremoteStation* listed, gscreen* screen)
{
    clear();
    if (!listed)
        return;
    // Set before withShownScreens, which decides from this reference whether a lock is needed.
    station = listed;
    withShownScreens(station, [&](const jhashBuckets* held) {
        // The same station again may be another opening of it.
        station.refresh();
        // A null held stands for this computer's station, whose screens are in screenTable.
        const jhashBuckets& table = held ? *held : static_cast<const jhashBuckets&>(screenTable);
        jhashIterator it(table);
        jhashKeyedObject* element = nullptr;
        int selected = -1;
        while (it.get(element)) {
            gscreen* listed = jhashTypedTable<gscreen>::elementOf(element);
            if (listed->inMenu == gyesNo::no)
                continue;
            const gstr text = screenEntryText(*listed);
            int at = 0;
            // Equal texts keep their order of arrival: with A, B, B listed, another B goes in at
            // 3.
            while (at < entryCount() && screenEntryText(*listedAt(at)).collate(text) <= 0)
                ++at;
            insertEntry(at, text, listed);
            // An entry put at or above the selected one pushes it down: selected 2, insertion at
            // 1, gives 3.
            if (selected >= at)
                ++selected;
            if (listed == screen)
                selected = at;
        }
        // Still -1 when the wanted screen is null or was skipped as not in menus.
        select(selected);
    });
}

void CScreenSelectorCombo::clear()
{
    // Unknown again, so that a refresh compares nothing until a face has been drawn.
    lastAlarm = -1;
    removeAllEntries();
    station = nullptr;
}

void CScreenSelectorCombo::refreshAlarmColour()
{
    gscreen* screen = selectedScreen();
    if (!station.station || lastAlarm == -1 || !screen)
        return;
    // The entry is read only while its station still holds it: -1 when it does not.
    const int32_t alarm = withShownScreens(station, [&](const jhashBuckets* held) {
        // Only the pointer's value is compared here; the screen itself is read once the table is
        // known to hold it.
        if (held && !tableHoldsScreen(*held, screen))
            return -1;
        return screen->hasIndicatorInAlarm() ? 1 : 0;
    });
    if (alarm == -1)
        return;
    if (alarm != lastAlarm) {
        // Until DrawItem records a state again, further refreshes return early instead of asking
        // for another repaint.
        lastAlarm = -1;
        redraw();
    }
}

bool CScreenSelectorCombo::showSelected()
{
    return withShownScreens(station, [&](const jhashBuckets* held) {
        gscreen* screen = selectedScreen();
        if (!screen || (held && !tableHoldsScreen(*held, screen)))
            return false;
        // Runs with a linked station's lock still held, so its link thread cannot delete the
        // screen between the check and the call.
        screen->show();
        return true;
    });
}

void CScreenSelectorCombo::OnChoice()
{
    lastAlarm = -1;
    // Posted rather than sent, so the command is handled after this choice has returned.
    if (gwindow* main = applicationMainWindow())
        main->postMessage(msgCommand, idScreenSelector, 0);
}

void CScreenSelectorCombo::DrawItem(gdeviceContext& dc, const gownerDrawItem& item)
{
    withShownScreens(station, [&](const jhashBuckets* held) {
        gscreen* screen = screenAt(item.index);
        if (!screen || (held && !tableHoldsScreen(*held, screen)))
            return;
        if (item.selected) {
            dc.setTextColour(dc.systemColour(gsystemColour::highlightText));
            dc.setBackgroundColour(dc.systemColour(gsystemColour::highlight));
        } else {
            const int32_t alarm = screen->hasIndicatorInAlarm() ? 1 : 0;
            // The closed face shows the selected screen: its state is the one refreshes compare.
            if (item.face)
                lastAlarm = alarm;
            dc.setTextColour(alarm ? alarmColour : dc.systemColour(gsystemColour::windowText));
            dc.setBackgroundColour(dc.systemColour(gsystemColour::window));
        }
        const gfontObject* previous = dc.selectFont(defaultGuiFont());
        const gstr text = screenEntryText(*screen);
        // The opaque option fills the whole rectangle with the background colour, so the old text
        // needs no separate erasing.
        dc.extTextOut(item.rect.left + 2, item.rect.top + 1, etoOpaque, &item.rect, text.c_str(),
                      static_cast<int32_t>(text.length));
        dc.selectFont(previous);
    });
}
