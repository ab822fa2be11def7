/*
 * Lists a station's screens sorted by text, opens the selected one and keeps the list up to date.
 * Entries hold bare pointers to screens that a reload can invalidate, so the code that follows
 * them works inside withShownScreens and, outside fill, checks entriesCurrent first. fill records
 * the station's generation and builds the list; tick and openSelected compare against it and call
 * fill again when it no longer matches. Message lines carry a null pointer, which tells them from
 * screens.
 */
#include "ui/controls/screenListBox.h"

#include "ui/controls/shownScreens.h"

#include <algorithm>

#include "base/gdatabaseTable.h"
#include "base/gyesNo.h"
#include "base/jhash.h"
#include "network/gremoteStation.h"
#include "ui/qt/fieldcontrols.h"
#include "ui/qt/painter.h"
#include "resources/bitmaps.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"

namespace {
constexpr int idScreenPicture = 157;
constexpr int textNotConnected = 142;
constexpr int textNoScreen = 143;
const gcolour alarmColour = rgbColour(255, 0, 0);
}

CScreenListBox::CScreenListBox(QWidget* parent) : gownerListBox(parent), picture(findBitmap(idScreenPicture))
{
    if (picture) {
        pictureWidth = picture->width;
        pictureHeight = picture->height;
    }
    gimageContext measure(1, 1);
    measure.dc().selectFont(defaultGuiFont());
    // A row fits the taller of picture and text with 2 pixels to spare: a picture 16 high and text
    // 13 high give 18, with the picture 1 pixel down. The 11 in the text offset is the 3 pixels
    // left of the picture plus a gap of 8.
    entryHeight = std::max(pictureHeight + 2, measure.dc().textExtent("Bogus", 5).cy + 2);
    pictureTop = (entryHeight - pictureHeight) / 2;
    textOffset = pictureWidth + 11;
}

CScreenListBox::~CScreenListBox() = default;

// Null for a message line. For a screen the pointer may be followed only while entriesCurrent
// holds; before that it is good for a comparison with null.
gscreen* CScreenListBox::screenAt(int index) const { return static_cast<gscreen*>(listData(this, index)); }

bool CScreenListBox::entriesCurrent() const
{
    if (shown.isRemote())
        return shown.linkedObjectsCurrent();
    // This computer's station: its generation also moves with the alarms, which only asks for
    // a redraw; the entries are listed again at the next tick all the same.
    return shown.station && getLocalStationGeneration() == shown.modelGeneration;
}

// Answers 1 when at least one screen is listed, with the first selected, and 0 otherwise. A null
// station disables the list but leaves its lines and the station shown before.
int CScreenListBox::fill(gremoteStation* station)
{
    if (!station) {
        setEnabled(false);
        return 0;
    }
    shown = station;
    int answer = 0;
    withShownScreens(shown, [&](const jhashBuckets* held) {
        // The generation is recorded before the table is read, so the list is compared later with
        // the state it was built from.
        shown.refresh();
        const int32_t state = getStationLinkState(station);
        if (state == gremoteStation::linkDown) {
            listClear(this);
            listAdd(this, gstr::loaded(textNotConnected), nullptr);
            setHorizontalExtent(0);
            setEnabled(false);
        } else if (state == gremoteStation::linkEnded) {
            // An ended link keeps the old lines on view, disabled.
            setEnabled(false);
        } else {
            // Without a table handed in, the screens come from this program's own screenTable.
            const jhashBuckets& table = held ? *held : static_cast<const jhashBuckets&>(screenTable);
            gimageContext measure(1, 1);
            measure.dc().selectFont(defaultGuiFont());
            setUpdatesEnabled(false);
            listClear(this);
            int32_t widest = 0;
            jhashIterator it(table);
            jhashKeyedObject* element = nullptr;
            while (it.get(element)) {
                gscreen* screen = jhashTypedTable<gscreen>::elementOf(element);
                if (screen->inMenu == gyesNo::no)
                    continue;
                const gstr text = screenEntryText(*screen);
                int at = 0;
                // The scan passes entries that sort before or equal to the new text, so equal
                // texts keep the table's order. screenAt is never null here: the list was cleared
                // above, and a message line is added only after the loop.
                while (at < entryCount() && screenEntryText(*screenAt(at)).collate(text) <= 0)
                    ++at;
                listInsert(this, at, text, screen);
                widest = std::max(widest, measure.dc().textExtent(text.c_str(), text.length).cx);
            }
            setHorizontalExtent(textOffset + widest + 2);
            setUpdatesEnabled(true);
            if (entryCount() > 0) {
                listSetCurrent(this, 0);
                setEnabled(true);
                answer = 1;
            } else {
                listAdd(this, gstr::loaded(textNoScreen), nullptr);
                setEnabled(false);
            }
        }
    });
    update();
    return answer;
}

// Answers 1 when a screen was shown and 0 otherwise. The inner -1 asks for a new list; fill enters
// withShownScreens itself, so it is called after the first call has returned.
int CScreenListBox::openSelected()
{
    if (!shown.station)
        return 0;
    // A station that went down, ended or changed since the fill (-1): the operator sees it
    // listed anew before anything opens.
    const int answer = withShownScreens(shown, [&](const jhashBuckets*) {
        if (!entriesCurrent() || getStationLinkState(shown.station) != gremoteStation::linkConnected)
            return -1;
        gscreen* screen = isEnabled() ? screenAt(listCurrent(this)) : nullptr;
        if (!screen)
            return 0;
        screen->show();
        return 1;
    });
    if (answer == -1) {
        fill(shown.station);
        return 0;
    }
    return answer;
}

// Answers -1 when the list was left as it is, otherwise the answer of fill. Stale entries are
// listed anew; when a remote station's objects changed but the entries still hold, a repaint is
// enough.
int CScreenListBox::tick()
{
    if (!shown.station)
        return -1;
    bool current = false;
    bool changed = false;
    withShownScreens(shown, [&](const jhashBuckets* held) {
        current = entriesCurrent();
        changed = held ? shown.station->objectGeneration() != shown.modelGeneration : !current;
    });
    if (!current) {
        // The selection stays on the same text when the station still lists it.
        const gstr selected = listText(this, listCurrent(this));
        const int answer = fill(shown.station);
        for (int i = 0; i < entryCount() && !selected.isEmpty(); ++i)
            if (screenAt(i) && listText(this, i) == selected) {
                listSetCurrent(this, i);
                break;
            }
        return answer;
    }
    if (changed) {
        // Recording the new generation keeps the next tick from repainting for the same change.
        shown.refresh();
        viewport()->update();
    }
    return -1;
}

void CScreenListBox::OnDoubleClick()
{
    if (doubleClicked)
        doubleClicked();
}

void CScreenListBox::DrawItem(gdeviceContext& dc, const gownerDrawItem& item)
{
    withShownScreens(shown, [&](const jhashBuckets* held) {
        if (held && !entriesCurrent())
            return;
        // A local entry past a reload points at a screen that is gone: only its background.
        gscreen* screen = entriesCurrent() ? screenAt(item.index) : nullptr;
        // This only compares the pointer with null, which is allowed even when the entry is out of
        // date.
        const bool message = screenAt(item.index) == nullptr;
        gcolour text = dc.systemColour(gsystemColour::windowText);
        gcolour back = dc.systemColour(gsystemColour::window);
        // The order sets the priority: grey for messages and disabled lists, then the selection,
        // then the alarm, so a selected screen in alarm shows the highlight colours and not red.
        if (message || !screen || !isEnabled()) {
            text = dc.systemColour(gsystemColour::grayText);
        } else if (item.selected) {
            text = dc.systemColour(gsystemColour::highlightText);
            back = dc.systemColour(gsystemColour::highlight);
        } else if (screen->hasIndicatorInAlarm()) {
            text = alarmColour;
        }
        const gcolour oldText = dc.setTextColour(text);
        const gcolour oldBack = dc.setBackgroundColour(back);
        // An empty text with the opaque option fills the row with the background colour.
        dc.extTextOut(item.rect.left, item.rect.top, etoOpaque, &item.rect, "", 0);
        if (message || screen) {
            // The picture marks a screen that has a window at the moment.
            if (screen && screen->window.window && picture)
                dc.bitBlt(item.rect.left + 3, item.rect.top + pictureTop, pictureWidth, pictureHeight, *picture, 0, 0,
                          grasterOp::copy);
            const gfontObject* previous = dc.selectFont(defaultGuiFont());
            const gstr shownText = message ? listText(this, item.index) : screenEntryText(*screen);
            grect area = item.rect;
            area.left += message ? 2 : textOffset;
            const gbackgroundMode mode = dc.setBackgroundMode(gbackgroundMode::transparent);
            dc.drawText(shownText.c_str(), shownText.length, area, dtSingleLine | dtVCenter | dtNoPrefix);
            dc.setBackgroundMode(mode);
            dc.selectFont(previous);
        }
        dc.setTextColour(oldText);
        dc.setBackgroundColour(oldBack);
    });
}
