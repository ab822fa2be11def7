/*
 * Builds the rows for one port and one of its sequences, then keeps their colours and the marker
 * in step with the port's progress. refill walks the request lists through addCommands, which
 * places commands by the port's own numbering, so that a position in a later notice serves as a
 * row index. setActiveItem and setItemState also receive the sequence a notice is about; one for
 * another sequence only removes the marker. The outcome number lives in the row's user data, and
 * DrawItem turns it into a colour.
 */
#include "ui/controls/portListBox.h"

#include <algorithm>
#include <vector>

#include "drivers/g2portRequest.h"
#include "drivers/gexchangeOutcome.h"
#include "drivers/gtextDevice.h"
#include "drivers/jserialPort.h"
#include "drivers/jserialPortTable.h"
#include "ui/qt/painter.h"
#include "ui/qt/qtext.h"
#include "resources/bitmaps.h"
#include "stationobjects/g2device.h"

namespace {
constexpr int markerBitmap = 260;
constexpr int stateRole = Qt::UserRole;
const gcolour failedColour = rgbColour(255, 0, 0);
const gcolour markerTransparent = rgbColour(255, 255, 255);

// A device's lists of an initialisation sequence, in the order the port numbered them.
std::vector<const gcommandList*> initialisationLists(const gdevice& device, int32_t tab)
{
    // Any tab but the first initialisation takes the re-initialisation lists here, so the caller
    // must keep the polling sequence out. The two common lists belong to both sequences. The
    // pointers returned refer to lists the device holds.
    if (const auto* structured = dynamic_cast<const g2device*>(&device)) {
        if (tab == g2portRequest::firstInitialisation)
            return {&structured->driverFirstTime, &structured->driverCommon, &structured->firstTime, &structured->common};
        return {&structured->driverReinit, &structured->driverCommon, &structured->reinit, &structured->common};
    }
    // A text device may have no sequence; it then adds no rows, like a device of any other type.
    if (const auto* text = dynamic_cast<const gtextDevice*>(&device))
        if (text->initialisationSequence)
            return {text->initialisationSequence.get()};
    return {};
}
}

CPortListBox::CPortListBox(QWidget* parent, const gfontObject* measureFont) : gownerListBox(parent)
{
    gimageContext measure(1, 1);
    measure.dc().selectFont(measureFont ? measureFont : defaultGuiFont());
    // A small font would squeeze the marker: never under its height and a pixel each side.
    entryHeight = std::max(minimumItemHeight, measure.dc().textExtent("Bogus", 5).cy + 2);
    // The minimum height of 9 gives (9 - 7) / 2 = 1, the pixel above the marker.
    markerOffset = (entryHeight - markerHeight) / 2;
}

void CPortListBox::refill(jserialPort* listed, int32_t newTab, bool force)
{
    // Only the sequence is compared: showing another port on the same tab needs force.
    if (!force && newTab == tab)
        return;
    // Must be set before addCommands, which uses it to pick each request's position.
    tab = newTab;
    port = listed;
    // Progress of a half-built list would mark entries that are not there yet.
    setSelectedPort(nullptr);
    // Keeps the list from repainting for each inserted row.
    setUpdatesEnabled(false);
    removeAllEntries();
    marker = -1;
    int32_t widest = 0;
    if (port && tab == g2portRequest::pollingSequence) {
        addCommands(port->pollingSequence, widest);
    } else if (port && tab > 0 && tab < sequenceCount) {
        for (gdevice* device : port->deviceList)
            for (const gcommandList* list : initialisationLists(*device, tab))
                addCommands(list->first, widest);
    }
    // The widest text plus its left offset and 2 pixels: 100 gives 16 + 100 + 2 = 118.
    setHorizontalExtent(textLeft + widest + 2);
    setUpdatesEnabled(true);
    if (port && tab >= 0 && tab < sequenceCount) {
        // The port may already be in the middle of the sequence, so the marker starts from its
        // snapshot. The test above keeps the index within the three sequences.
        marker = port->snapshot().currentPosition[tab];
        setSelectedPort(port);
    }
}

void CPortListBox::addCommands(g2portRequest* first, int32_t& widest)
{
    int32_t countdown = 0;
    for (g2portRequest* r = first; r; r = r->next) {
        const int32_t position = r->position[tab];
        // A list the port did not number for this sequence (a text device that is not
        // initialised again after a failure) has no place in it.
        if (position < 0)
            continue;
        // A negative count is treated as no following commands.
        const int32_t following = std::max(r->keepWithNext, 0);
        // A command that opens a group ends the group before it, so it gets no dash itself. With a
        // count of 2 it stands plain, the next two rows get "- " as countdown goes 2, 1, 0, and
        // the row after is plain again.
        if (following != 0)
            countdown = 0;
        gstr text(countdown != 0 ? "- " : "");
        if (countdown != 0)
            --countdown;
        text.append(r->deviceName());
        text.append("\xa0: "); // the no-break space of French before the colon
        text.append(r->commandName());
        auto* entry = new QListWidgetItem(toQString(text));
        entry->setData(stateRole, static_cast<int>(r->result));
        // A position beyond the end is appended: 5 in a list of three rows becomes row 3. The list
        // owns the entry from here on.
        insertItem(std::min(position, count()), entry);
        if (following != 0)
            countdown = following;
        // Shared by all the calls of one refill, so it ends as the widest text over every list.
        widest = std::max(widest, textWidth(text));
    }
}

int32_t CPortListBox::itemState(int index) const
{
    const QListWidgetItem* entry = index >= 0 ? item(index) : nullptr;
    return entry ? entry->data(stateRole).toInt() : -1;
}

void CPortListBox::setActiveItem(int32_t position, int32_t notifiedTab)
{
    // With -1 the old marker is still erased below, but no new one is drawn.
    if (notifiedTab != tab)
        position = -1;
    if (marker >= 0 && marker != position)
        redrawLater(marker);
    marker = position;
    // Painted at once, so that the running command shows even before control returns to the event
    // loop; erasing the old row can wait for the next paint.
    if (marker >= 0)
        redrawNow(marker);
}

void CPortListBox::setItemState(int32_t position, int32_t notifiedTab, int32_t state)
{
    if (notifiedTab != tab)
        position = -1;
    if (marker >= 0 && marker != position)
        redrawLater(marker);
    // The command has ended, so no row is marked until the next setActiveItem or refill. Cleared
    // before the repaint below, which would otherwise draw the marker again.
    marker = -1;
    if (position >= 0) {
        // A position without a row is ignored, here and in redrawNow.
        if (QListWidgetItem* entry = item(position))
            entry->setData(stateRole, state);
        redrawNow(position);
    }
}

void CPortListBox::redrawLater(int32_t position)
{
    if (QListWidgetItem* entry = item(position))
        viewport()->update(visualItemRect(entry));
}

void CPortListBox::redrawNow(int32_t position)
{
    if (QListWidgetItem* entry = item(position))
        viewport()->repaint(visualItemRect(entry));
}

gcolour CPortListBox::stateColour(gdeviceContext& dc, int32_t state)
{
    switch (static_cast<exchangeOutcome>(state)) {
    case exchangeOutcome::notEnabled:
    case exchangeOutcome::portClosed:
    case exchangeOutcome::skipped: return dc.systemColour(gsystemColour::grayText);
    case exchangeOutcome::noReply:
    case exchangeOutcome::tolerated:
    case exchangeOutcome::retry:
    case exchangeOutcome::errorReply: return failedColour;
    default: return dc.systemColour(gsystemColour::windowText);
    }
}

void CPortListBox::DrawItem(gdeviceContext& dc, const gownerDrawItem& item)
{
    if (item.index < 0 || item.index >= count())
        return;
    const gcolour background = dc.systemColour(item.selected ? gsystemColour::highlight : gsystemColour::window);
    // The highlight colour replaces the outcome's colour while the row is selected.
    const gcolour text = item.selected ? dc.systemColour(gsystemColour::highlightText) : stateColour(dc, itemState(item.index));
    const gcolour previousText = dc.setTextColour(text);
    const gcolour previousBackground = dc.setBackgroundColour(background);
    dc.extTextOut(item.rect.left, item.rect.top, etoOpaque, &item.rect, "", 0);

    const gbitmapObject* image = findBitmap(markerBitmap);
    if (item.index == marker && image) {
        gbitmapObject shown;
        // Limited to the bitmap's real size, so that a smaller picture is not read past its edges.
        shown.width = std::min(markerWidth, image->width);
        shown.height = std::min(markerHeight, image->height);
        for (int32_t y = 0; y < shown.height; ++y)
            for (int32_t x = 0; x < shown.width; ++x) {
                // Transparent pixels take the row's background, so the marker also fits a selected
                // row.
                const gcolour c = image->at(x, y);
                shown.pixels.push_back(c == markerTransparent ? background : c);
            }
        dc.bitBlt(item.rect.left + markerLeft, item.rect.top + markerOffset, shown.width, shown.height, shown, 0, 0,
                  grasterOp::copy);
    }
    grect r = item.rect;
    r.left += textLeft;
    const gstr shownText = entryText(item.index);
    dc.drawText(shownText.c_str(), static_cast<int32_t>(shownText.length), r, dtSingleLine | dtVCenter | dtNoPrefix);
    if (item.focus)
        drawFocusFrame(dc, item.rect, text);
    // The row leaves the device context's colours as it found them.
    dc.setTextColour(previousText);
    dc.setBackgroundColour(previousBackground);
}
