// The program listing of the error report: lines, the marked line and column, the scrolling
// that brings the error line into view, and how the marked line looks.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "ui/qt/painter.h"
#include "support/qt/pixelCount.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "ui/controls/ownerDrawListBox.h"

namespace {
// Pixels of text drawn red (smoothed edges included) in the rows.
int reddish(const QImage& image, int top, int bottom) { return reddishPixels(image, QRect(0, top, image.width(), bottom - top)); }

// Lines "ligne 1" to "ligne n", each ended by a line feed but the last.
std::string numberedLines(int n)
{
    std::string text;
    // The last line gets no line feed because a text that ends in one has an extra empty entry.
    // This way n lines give exactly n entries.
    for (int i = 1; i <= n; ++i)
        text += "ligne " + std::to_string(i) + (i < n ? "\n" : "");
    return text;
}

// Where line (from 1) starts in numberedLines.
int32_t startOfLine(const std::string& text, int line)
{
    size_t at = 0;
    for (int i = 1; i < line; ++i)
        at = text.find('\n', at) + 1;
    return static_cast<int32_t>(at);
}

// A listing whose client area holds exactly that many entries.
struct listing {
    explicit listing(int visibleLines)
    {
        box.resize(300, 100);
        box.show();
        QCoreApplication::processEvents();
        // The frame's height can only be measured once the box has been shown and laid out. The
        // first size is therefore provisional, and the second adds the frame to the height of the
        // wanted entries.
        const int frame = box.height() - box.viewport()->height();
        box.resize(300, visibleLines * box.itemHeight() + frame);
        QCoreApplication::processEvents();
    }
    COwnerDrawListBox box;
};
}

TEST(ownerDrawListBox, MarksTheLineAndColumnThatHoldTheError)
{
    struct row {
        const char* name;
        std::string text;
        int32_t position;
        int entries;
        int32_t line;
        int32_t column; // characters
        std::string lineText;
    };
    const row rows[] = {
        {"one line without line feed", "PRINT 1", 3, 1, 0, 3, "PRINT 1"},
        {"first character of line 3", "a\nbb\nccc\nd", 5, 4, 2, 0, "ccc"},
        {"last character of a line", "a\nbb\nccc", 3, 3, 1, 1, "bb"},
        {"a carriage return stays in its line", "x = 1\r\ny = 2\r\n", 9, 3, 1, 2, "y = 2\r"},
        {"position at the very end", "a\nbb", 4, 2, 1, 2, "bb"},
        {"position past the end marks nothing", "a\nbb", 5, 2, -1, 0, "bb"},
        {"empty text", "", 0, 1, 0, 0, ""},
    };
    for (const row& r : rows) {
        listing l(10);
        l.box.setText(gstr(r.text.c_str()), r.position);
        EXPECT_EQ(r.entries, l.box.count()) << r.name;
        EXPECT_EQ(r.line, l.box.markedLine()) << r.name;
        // The table counts columns in characters while markColumn is in pixels, hence the factor.
        EXPECT_EQ(r.column * l.box.characterWidth(), l.box.markColumn()) << r.name;
        if (r.line >= 0) {
            EXPECT_EQ(r.lineText, l.box.item(r.line)->text().toStdString()) << r.name;
        }
        // Ten entries fit and no row has more than four, so the listing must stay at the top.
        EXPECT_EQ(0, l.box.topIndex()) << r.name;
    }
}

TEST(ownerDrawListBox, ScrollsSoThatTheErrorLineIsTheLastOneVisible)
{
    const std::string text = numberedLines(50);
    struct row {
        const char* name;
        int32_t position;
        int32_t top;
    };
    const row rows[] = {
        {"error on line 40", startOfLine(text, 40) + 2, 30}, // lines 31 to 40 show
        {"error on line 10, the last of the first page", startOfLine(text, 10), 0},
        {"error on line 11 scrolls by one", startOfLine(text, 11), 1},
        {"error on line 5 does not scroll", startOfLine(text, 5), 0},
        {"error on the last line", startOfLine(text, 50), 40},
        {"error past the end does not scroll", static_cast<int32_t>(text.size()) + 1, 0},
    };
    for (const row& r : rows) {
        // A new listing for each row, so that no scroll position is carried over from the row
        // before.
        listing l(10);
        l.box.setText(gstr(text.c_str()), r.position);
        EXPECT_EQ(r.top, l.box.topIndex()) << r.name;
    }
    listing l(10);
    l.box.setText(gstr(text.c_str()), startOfLine(text, 40));
    EXPECT_EQ(l.box.characterWidth() * 8 + 4, l.box.horizontalExtent()) << "\"ligne 50\" is the longest";
}

TEST(ownerDrawListBox, TheMarkedLineIsRedWithAnInvertedBarAtItsColumn)
{
    // All three lines fit in four entries, so nothing scrolls and entry i is drawn from i * h to
    // (i + 1) * h.
    listing l(4);
    const std::string text = "PRINT 1\nGOTO 99\nEND";
    // "PRINT 1" and its line feed take 8 characters, and "GOTO " another 5.
    l.box.setText(gstr(text.c_str()), 8 + 5); // the "9" of line 2
    QCoreApplication::processEvents();
    // The checks use the viewport alone, so that y = 0 is the top of the first entry. The picture
    // saved below also has the frame and serves only for looking at.
    const QImage picture = renderWidget(l.box.viewport());
    const std::filesystem::path path = testOutputPath("morvik-error-listing.png");
    ASSERT_TRUE(renderWidget(&l.box).save(QString::fromStdString(path.string())));
    std::cout << "error listing: " << path.string() << "\n";
    const int h = l.box.itemHeight();
    EXPECT_EQ(0, reddish(picture, 0, h));
    EXPECT_GT(reddish(picture, h, 2 * h), 10);
    EXPECT_EQ(0, reddish(picture, 2 * h, 3 * h));
    EXPECT_EQ(2 + 5 * l.box.characterWidth(), l.box.markX());

    // The bar inverts the ground over the whole entry's height, and nothing before it.
    const QColor ground = harnessPalette().color(QPalette::Base);
    const gcolour paper = fromQColor(ground);
    // Worked out from the palette's own ground, so the check does not depend on that being white.
    const gcolour inverted = rgbColour(255 - ground.red(), 255 - ground.green(), 255 - ground.blue());
    const int x = l.box.markX();
    EXPECT_EQ(0, countColour(picture, {x, h, x + 2, 2 * h}, paper));
    // Only more than half the height is asked for, because pixels of the character under the bar
    // may have other colours.
    EXPECT_GT(countColour(picture, {x, h, x + 2, 2 * h}, inverted), h / 2);
    EXPECT_EQ(0, countColour(picture, {0, h, 2, 2 * h}, inverted));
}
