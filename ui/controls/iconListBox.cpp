/*
 * Common base of the lists that draw a small picture beside each text. An entry's datum may be a
 * heap-allocated gremoteStationRef owned by the list: insertStation creates it, and
 * releaseStations or removeStationEntry deletes it. A list given a counter remembers its value
 * and, once watchChangeCount has started the timer, redraws when a tick finds it different.
 * Derived classes choose the colours and picture, and drawEntry does the painting.
 */
#include "ui/controls/iconListBox.h"

#include <algorithm>

#include "network/gremoteStationView.h"
#include "network/gremoteStationTable.h"
#include "ui/qt/painter.h"
#include "resources/bitmaps.h"

namespace {
constexpr gcolour pictureBackground = rgbColour(255, 255, 255);

}

giconListBox::giconListBox(const giconLayout& layout, const std::atomic<int32_t>* counter, QWidget* parent)
    : gdataListBox(parent), shape(layout), watched(counter)
{
    // A one-pixel image serves only to provide a device context for measuring the font.
    gimageContext measure(1, 1);
    measure.dc().selectFont(defaultGuiFont());
    // A text 13 pixels high asks for 15; a larger minimumHeight wins. A picture 9 high in a 15
    // pixel entry then starts at 3, which centres it.
    entryHeight = std::max(shape.minimumHeight, measure.dc().textExtent("Bogus", 5).cy + 2);
    pictureTop = (entryHeight - shape.imageHeight) / 2;
}

giconListBox::~giconListBox() { releaseStations(); }

gremoteStation* giconListBox::stationAt(int index) const
{
    const auto* ref = static_cast<const gremoteStationRef*>(entryData(index));
    // Null for an entry whose datum has been cleared, which happens while entries are being
    // removed; callers test for it.
    return ref ? ref->station : nullptr;
}

void giconListBox::insertStation(int at, const gstr& text, gremoteStation* station)
{
    insertEntry(at, text, new gremoteStationRef(station));
}

int32_t giconListBox::insertLiveStations(const std::function<int32_t(const gstr&)>& width, int32_t widest)
{
    for (const gremoteStationRef& ref : remoteStationTable().stations()) {
        gremoteStation* station = ref.station;
        if (getStationLinkState(station) == gremoteStationView::linkEnded)
            continue;
        const gstr& name = gremoteStationView(*station).name();
        int at = 0;
        // Walks past every name that sorts before or equal to the new one, so the list stays in
        // collation order and equal names keep the table's order. Each entry already present must
        // have a station, since stationAt is dereferenced untested.
        while (at < entryCount() && gremoteStationView(*stationAt(at)).name().collate(name) <= 0)
            ++at;
        insertStation(at, name, station);
        widest = std::max(widest, width(name));
    }
    return widest;
}

// An entry's datum is cleared before its reference goes: removing entries moves the selection,
// whose watchers read the entries.
void giconListBox::releaseStations()
{
    for (int i = entryCount() - 1; i >= 0; --i) {
        auto* ref = static_cast<gremoteStationRef*>(entryData(i));
        setEntryData(i, nullptr);
        delete ref;
    }
    removeAllEntries();
}

void giconListBox::removeStationEntry(int index)
{
    if (index < 0 || index >= entryCount())
        return;
    auto* ref = static_cast<gremoteStationRef*>(entryData(index));
    setEntryData(index, nullptr);
    deleteEntry(index);
    delete ref;
}

void giconListBox::rememberChangeCount()
{
    if (watched)
        seenCount = watched->load();
}

void giconListBox::watchChangeCount(int periodMs) { setRepeatTimer(periodMs); }

void giconListBox::OnTimer()
{
    // Only the pictures and colours can have changed: the entries stay as they are.
    if (!watched || watched->load() == seenCount)
        return;
    // Stored before the redraw, so a change arriving while drawing is still noticed at the next
    // tick.
    seenCount = watched->load();
    redrawNow();
}

void giconListBox::drawEntry(gdeviceContext& dc, const gownerDrawItem& item, gcolour text, gcolour background, int picture,
                             bool focusFrame)
{
    const gcolour previousText = dc.setTextColour(text);
    const gcolour previousBackground = dc.setBackgroundColour(background);
    // With zero characters the opaque option only fills the rectangle, wiping the previous drawing
    // before the picture and text go on top.
    dc.extTextOut(item.rect.left, item.rect.top, etoOpaque, &item.rect, "", 0);

    const gbitmapObject* pictures = findBitmap(shape.bitmapId);
    // The pictures lie side by side in one bitmap. With images 10 wide in a bitmap 20 wide,
    // picture 1 fits (2 * 10 <= 20) and picture 2 is left out.
    if (picture >= 0 && pictures && (picture + 1) * shape.imageWidth <= pictures->width) {
        gbitmapObject shown;
        shown.width = shape.imageWidth;
        shown.height = shape.imageHeight;
        shown.pixels.reserve(static_cast<size_t>(shape.imageWidth * shape.imageHeight));
        for (int32_t y = 0; y < shape.imageHeight; ++y)
            for (int32_t x = 0; x < shape.imageWidth; ++x) {
                // White pixels, and rows below the bitmap's end, take the entry's background, so a
                // selected entry's highlight shows around the picture.
                const gcolour c = y < pictures->height ? pictures->at(picture * shape.imageWidth + x, y) : pictureBackground;
                shown.pixels.push_back(c == pictureBackground ? background : c);
            }
        dc.bitBlt(item.rect.left + shape.imageLeft, item.rect.top + pictureTop, shape.imageWidth, shape.imageHeight, shown, 0, 0,
                  grasterOp::copy);
    }
    grect r = item.rect;
    r.left += shape.textIndent;
    const gstr label = entryText(item.index);
    dc.drawText(label.c_str(), static_cast<int32_t>(label.length), r, dtSingleLine | dtVCenter | dtNoPrefix);
    // The context gets back the colours it came with, so one entry's colours do not carry over
    // into later drawing.
    dc.setTextColour(previousText);
    dc.setBackgroundColour(previousBackground);

    if (focusFrame && item.focus)
        drawFocusFrame(dc, item.rect, text);
}
