#pragma once
// The program listing of the script error report: one line of program text per entry, in the
// fixed-pitch font, never shown selected. The line that holds the error is red and a 2-pixel
// inverted bar stands before the error's column; the listing opens scrolled so that the error
// line is the last one fully visible. Lines end at line feeds only: a carriage return before
// one stays in its line. An error position past the end of the text marks nothing.
#include <cstdint>

#include "base/gstr.h"
#include "platform/drawing.h"
#include "ui/qt/ownerdraw.h"

class COwnerDrawListBox : public gownerListBox {
public:
    explicit COwnerDrawListBox(QWidget* parent = nullptr);

    // Fills the listing (once: what was there goes) and marks the error.
    void setText(const gstr& text, int32_t errorPosition);

    // The entry that holds the error; -1 when nothing is marked.
    int32_t markedLine() const { return marked; }
    // The error's column in pixels from the text's start.
    int32_t markColumn() const { return column; }
    // Where the bar stands in an entry: 2 pixels in, then the column.
    int32_t markX() const { return 2 + column; }
    // "Bogus" in the fixed-pitch font, plus 2.
    int32_t itemHeight() const { return entryHeight; }
    int32_t characterWidth() const { return charWidth; }

protected:
    void DrawItem(gdeviceContext& dc, const gownerDrawItem& item) override;
    int32_t MeasureItem() override { return entryHeight; }

private:
    gfontObject font;
    int32_t column = 0;
    int32_t marked = -1;
    int32_t entryHeight = 0;
    int32_t charWidth = 0;
};
