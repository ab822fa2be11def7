/*
 * Splits a text into rows at line feeds and turns the error's byte offset into a row and a pixel
 * column. The constructor measures the font first, because setText needs the row height and
 * character width for the column, the horizontal extent and the scrolling. DrawItem then compares
 * each row with the marked one.
 */
#include "ui/controls/ownerDrawListBox.h"

#include <algorithm>
#include <vector>

#include "ui/qt/painter.h"
#include "ui/qt/qtlayer.h"

namespace {
const gcolour errorColour = rgbColour(255, 0, 0);
constexpr int32_t textIndent = 2;
constexpr int32_t barWidth = 2;
}

COwnerDrawListBox::COwnerDrawListBox(QWidget* parent) : gownerListBox(parent)
{
    font.face = gqtLayer::stockFontFace(gqtLayer::stockFont::fixedPitch);
    gimageContext measure(1, 1);
    measure.dc().selectFont(&font);
    entryHeight = measure.dc().textExtent("Bogus", 5).cy + 2;
    charWidth = measure.dc().textExtent("X", 1).cx;
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
}

void COwnerDrawListBox::setText(const gstr& text, int32_t errorPosition)
{
    removeAllEntries();
    marked = -1;
    column = 0;
    const char* bytes = text.c_str();
    const int32_t length = static_cast<int32_t>(text.length);
    const bool markable = errorPosition >= 0 && errorPosition <= length;
    int32_t longest = 0;
    int32_t start = 0;
    // One batch: a program of many thousand lines opens at once.
    std::vector<gstr> lines;
    // The end is tested after the line is stored, so an empty text gives one empty row and a final
    // line feed gives an empty last row.
    for (int32_t entry = 0;; ++entry) {
        int32_t end = start;
        while (end < length && bytes[end] != '\n')
            ++end;
        lines.emplace_back(bytes + start, end - start);
        // The last line that starts at or before the position holds it.
        if (markable && errorPosition >= start) {
            // Later lines overwrite earlier guesses. In "ab\ncd" position 4 first gives row 0,
            // column 4, then row 1, column 4 - 3 = 1.
            marked = entry;
            column = errorPosition - start;
        }
        longest = std::max(longest, end - start);
        if (end >= length)
            break;
        start = end + 1;
    }
    addEntries(lines);
    // Until here column counts bytes; the fixed-pitch font lets one width turn it into pixels.
    column *= charWidth;
    setHorizontalExtent(charWidth * longest + 4);

    // One less than the rows that fit: a height of 200 with rows of 16 gives 12 - 1 = 11, so
    // marked row 30 puts row 19 on top. An error in the first rows leaves the list unscrolled.
    const int32_t visible = clientHeight() / entryHeight - 1;
    if (marked >= 0 && marked - visible >= 0)
        setTopIndex(marked - visible);
}

void COwnerDrawListBox::DrawItem(gdeviceContext& dc, const gownerDrawItem& item)
{
    const bool isMarked = item.index == marked;
    const gfontObject* previous = dc.selectFont(&font);
    dc.setBackgroundColour(dc.systemColour(gsystemColour::window));
    dc.setTextColour(isMarked ? errorColour : dc.systemColour(gsystemColour::windowText));
    dc.extTextOut(item.rect.left, item.rect.top, etoOpaque, &item.rect, "", 0);
    const gstr text = entryText(item.index);
    grect r = item.rect;
    r.left += textIndent;
    dc.drawText(text.c_str(), static_cast<int32_t>(text.length), r, dtSingleLine | dtVCenter | dtNoPrefix);
    // Drawn after the text, because it inverts the pixels already there.
    if (isMarked)
        dc.invertRect({item.rect.left + markX(), item.rect.top, item.rect.left + markX() + barWidth, item.rect.bottom});
    dc.selectFont(previous);
}
