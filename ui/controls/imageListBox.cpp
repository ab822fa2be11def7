/*
 * Fills a list with one row per bus port and paints each row from the port's state at that moment.
 * fillPorts stores the port's address in the row's user data and port reads it back. DrawItem then
 * asks greyed and pictureOf for the look, so a change of state needs a redraw and no refill. The
 * rows hold plain addresses, so a port must outlive the row that points to it.
 */
#include "ui/controls/imageListBox.h"

#include <algorithm>

#include "drivers/gqlbusPort.h"
#include "drivers/gqlbusPorts.h"
#include "ui/qt/painter.h"
#include "resources/bitmaps.h"

namespace {
constexpr int portPictures = 293;
}

CImageListBox::CImageListBox(QWidget* parent) : gownerListBox(parent)
{
    gimageContext measure(1, 1);
    measure.dc().selectFont(defaultGuiFont());
    entryHeight = std::max(minimumHeight, measure.dc().textExtent("Bogus", 5).cy + 2);
    // The minimum height of 14 gives (14 - 12) / 2 = 1; a height of 17 gives 2, with the odd pixel
    // left below the picture.
    imageTop = (entryHeight - imageHeight) / 2;
}

void CImageListBox::onSelectionChanged(std::function<void()> watch)
{
    connect(this, &QListWidget::currentRowChanged, this, [watch = std::move(watch)](int) {
        if (watch)
            watch();
    });
}

void CImageListBox::fillPorts()
{
    // Clearing the list and choosing a row would otherwise emit currentRowChanged and run the
    // watcher as if the user had selected something.
    const QSignalBlocker quiet(this);
    removeAllEntries();
    int chosen = -1;
    for (gqlbusPort* p : busPorts()) {
        addEntry(p->name);
        item(count() - 1)->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(p)));
        if (chosen < 0 && (p->isRunning() || !p->usedByStation.load()))
            chosen = count() - 1;
    }
    // With no suitable port chosen is still -1 and becomes row 0; an empty list keeps no
    // selection.
    if (count() > 0)
        setCurrentRow(std::max(chosen, 0));
}

gqlbusPort* CImageListBox::port(int index) const
{
    const QListWidgetItem* entry = index >= 0 ? item(index) : nullptr;
    return entry ? reinterpret_cast<gqlbusPort*>(entry->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

int CImageListBox::pictureOf(const gqlbusPort& p)
{
    // Tested first, so a port that is running and also used by the station shows picture 0.
    if (p.isRunning())
        return 0;
    return p.usedByStation.load() ? 1 : -1;
}

bool CImageListBox::greyed(const gqlbusPort& p) { return !p.isRunning() && p.usedByStation.load(); }

void CImageListBox::DrawItem(gdeviceContext& dc, const gownerDrawItem& item)
{
    const gqlbusPort* p = port(item.index);
    if (!p)
        return;
    const gcolour background = dc.systemColour(item.selected ? gsystemColour::highlight : gsystemColour::window);
    const gcolour text = greyed(*p)      ? dc.systemColour(gsystemColour::grayText)
                         : item.selected ? dc.systemColour(gsystemColour::highlightText)
                                         : dc.systemColour(gsystemColour::windowText);
    const gcolour previousText = dc.setTextColour(text);
    const gcolour previousBackground = dc.setBackgroundColour(background);
    // The empty text draws nothing; the call only fills the row with the background colour set
    // just above.
    dc.extTextOut(item.rect.left, item.rect.top, etoOpaque, &item.rect, "", 0);

    const int picture = pictureOf(*p);
    const gbitmapObject* pictures = findBitmap(portPictures);
    if (picture >= 0 && pictures) {
        // The pictures' face is the entry's background.
        gbitmapObject shown;
        shown.width = imageWidth;
        shown.height = imageHeight;
        shown.pixels.reserve(static_cast<size_t>(imageWidth * imageHeight));
        for (int32_t y = 0; y < imageHeight; ++y)
            for (int32_t x = 0; x < imageWidth; ++x) {
                // The images lie side by side: column 2 of picture 1 is read at 1 * 15 + 2 = 17.
                const gcolour c = pictures->at(picture * imageWidth + x, y);
                shown.pixels.push_back(c == bitmapFace ? background : c);
            }
        dc.bitBlt(item.rect.left + imageLeft, item.rect.top + imageTop, imageWidth, imageHeight, shown, 0, 0, grasterOp::copy);
    }
    grect r = item.rect;
    r.left += textIndent;
    const gstr name = p->name;
    dc.drawText(name.c_str(), static_cast<int32_t>(name.length), r, dtSingleLine | dtVCenter | dtNoPrefix);
    if (item.focus)
        drawFocusFrame(dc, item.rect, text);
    dc.setTextColour(previousText);
    dc.setBackgroundColour(previousBackground);
}
