/*
 * Checks a progress control from three sides: the colour arithmetic behind its shades, the pixels
 * it paints and how often it repaints. Most tests share a fixture that shows one bar in a plain
 * window, drives it through its setters, then renders it to an image and compares single pixels or
 * counts a colour in a rectangle. The fixture lets the first paint happen before it zeroes the
 * counter, so a test sees only the paints it causes. The last test attaches a bar to a dialog's
 * custom control instead and measures it from a hook while the dialog is open.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "ui/qt/dialog.h"
#include "ui/qt/painter.h"
#include "support/qt/uiharness.h"
#include "ui/controls/progressBar.h"

namespace {
const char hostClass[] = "MORVIK_ProgressTestHost";

// The constants below call this while namespace variables are initialised, so harnessPalette() has
// to be usable that early.
gcolour role(QPalette::ColorRole r) { return fromQColor(harnessPalette().color(QPalette::Active, r)); }
const gcolour face = role(QPalette::Window);        // the button face
const gcolour frameColour = role(QPalette::Shadow); // the window frame
const gcolour highlight = role(QPalette::Highlight);

// Counts the paints and still hands each one to the real control, so the pixels checked are its
// own.
class countingBar : public CProgressBar {
public:
    void OnPaint(gdeviceContext& dc, const grect& area) override
    {
        ++paints;
        CProgressBar::OnPaint(dc, area);
    }
    int paints = 0;
};

// A shown top-level window with one bar of 102 x 20 pixels (inner width 100).
struct barFixture : ::testing::Test {
    // Windows are made here and not in a constructor because ASSERT_TRUE returns from the
    // function, which a constructor does not allow.
    void SetUp() override
    {
        gwindowClassInfo info;
        info.name = hostClass;
        info.hasBackground = true;
        registerWindowClass(info);
        ASSERT_TRUE(host.create(hostClass, "", wsVisible, {0, 0, 200, 60}, nullptr));
        ASSERT_TRUE(bar.create(CProgressBar::className, "", wsChild | wsVisible, {0, 0, 102, 20}, &host, 1));
        QCoreApplication::processEvents();
        bar.paints = 0;
    }
    QImage picture() { return renderWindow(bar); }

    // Declared before the bar, so the child is destroyed before its parent.
    gwindow host;
    countingBar bar;
};
}

TEST(progressShades, ColoursConvertToHlsAndBack)
{
    // All three parts run on a scale of 30000. Lightness is the mean of the largest and smallest
    // component: 128 of 255 gives 15058.8, rounded to 15059. Grey has no hue of its own, yet 20000
    // is expected for it.
    struct {
        gcolour colour;
        int32_t h, l, s;
    } cases[] = {
        {rgbColour(255, 0, 0), 0, 15000, 30000},
        {rgbColour(0, 255, 0), 10000, 15000, 30000},
        {rgbColour(0, 0, 255), 20000, 15000, 30000},
        {rgbColour(128, 128, 128), 20000, 15059, 0},
    };
    for (auto& c : cases) {
        int32_t h, l, s;
        rgbToHls(c.colour, h, l, s);
        EXPECT_EQ(c.h, h);
        EXPECT_EQ(c.l, l);
        EXPECT_EQ(c.s, s);
        EXPECT_EQ(c.colour, hlsToRgb(h, l, s));
    }
    // A palette colour may lose one step to rounding on the way there and back, hence the
    // tolerance.
    int32_t h, l, s;
    rgbToHls(highlight, h, l, s);
    gcolour back = hlsToRgb(h, l, s);
    EXPECT_NEAR(colourBlue(highlight), colourBlue(back), 1);
    EXPECT_NEAR(colourGreen(highlight), colourGreen(back), 1);
}

TEST(progressShades, AGreyHighlightGivesEightGreys)
{
    std::array<gcolour, 8> shades = progressShades(rgbColour(128, 128, 128));
    // Lighter above and darker below the middle grey, the second shade the lightest.
    const unsigned greys[8] = {166, 208, 153, 145, 128, 111, 102, 89};
    // The shades carry the paletteRelative flag, so the expected greys need it too.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rgbColour(greys[i], greys[i], greys[i]) | paletteRelative, shades[i]) << i;
}

TEST_F(barFixture, TheBarDrawsItsFrameColumnsRowsAndTheRest)
{
    bar.setPos(50);
    EXPECT_EQ(50, bar.fillLength());
    QImage img = picture();
    std::array<gcolour, 8> shades = progressShades(highlight);
    // Pixels have no flag bits, so the shade is cut to its 24 colour bits before it is compared.
    auto shade = [&](int i) { return shades[i] & 0xffffff; };

    // The border takes pixel 0, so a fill of 50 covers x 1 to 50: frame at 1 and 50, left column
    // at 2, right column at 49.
    EXPECT_EQ(role(QPalette::Dark), pixelAt(img, 0, 0)) << "sunken border";
    EXPECT_EQ(role(QPalette::Light), pixelAt(img, 101, 19));
    EXPECT_EQ(frameColour, pixelAt(img, 1, 1));
    EXPECT_EQ(frameColour, pixelAt(img, 50, 10)) << "the frame's right side";
    EXPECT_EQ(frameColour, pixelAt(img, 20, 18));
    EXPECT_EQ(shade(0), pixelAt(img, 2, 10)) << "left column";
    EXPECT_EQ(shade(7), pixelAt(img, 49, 10)) << "right column";
    // Pairs of y and shade, sampled at x 20, clear of both columns: three single rows at the top,
    // the middle shade from 5 to 14, three single rows at the bottom.
    int rows[][2] = {{2, 0}, {3, 1}, {4, 2}, {5, 4}, {10, 4}, {14, 4}, {15, 5}, {16, 6}, {17, 7}};
    for (auto& r : rows)
        EXPECT_EQ(shade(r[1]), pixelAt(img, 20, r[0])) << "row " << r[0];
    EXPECT_EQ(shade(0), pixelAt(img, 3, 2));
    EXPECT_EQ(shade(7), pixelAt(img, 48, 17));
    // Right and bottom are excluded: x 51 to 100 is 50 pixels, y 1 to 18 is 18.
    EXPECT_EQ(50 * 18, countColour(img, {51, 1, 101, 19}, face)) << "the rest is the button face";
}

TEST_F(barFixture, ShortBarsAreFramesThenColumns)
{
    std::array<gcolour, 8> shades = progressShades(highlight);
    // With a range of 100 over 100 pixels, the position is the fill in pixels. At 1 both frame
    // sides share a pixel; 3 leaves one pixel between them, 4 leaves two, which the columns use
    // up.
    struct {
        uint32_t pos;
        int columns; // 0 frame only, 1 left column, 2 both
    } cases[] = {{1, 0}, {2, 0}, {3, 1}, {4, 2}};
    for (auto& c : cases) {
        bar.setPos(c.pos);
        QImage img = picture();
        int32_t fill = static_cast<int32_t>(c.pos);
        EXPECT_EQ(frameColour, pixelAt(img, 1, 10)) << c.pos;
        EXPECT_EQ(frameColour, pixelAt(img, fill, 10)) << c.pos;
        if (c.columns >= 1) {
            EXPECT_EQ(shades[0] & 0xffffff, pixelAt(img, 2, 10)) << c.pos;
        }
        if (c.columns == 2) {
            EXPECT_EQ(shades[7] & 0xffffff, pixelAt(img, 3, 10)) << c.pos;
        }
        EXPECT_EQ(0, countColour(img, {2, 1, 1 + fill, 19}, shades[4])) << "no rows at " << c.pos;
        EXPECT_EQ(face, pixelAt(img, 1 + fill, 10)) << c.pos;
    }
}

TEST_F(barFixture, APositionBeyondTheRangeFillsTheWholeWidth)
{
    // setPos() cuts the position to the range, so 150 is kept as 100.
    bar.setPos(150);
    EXPECT_EQ(100u, bar.pos());
    EXPECT_EQ(100, bar.fillLength());
    QImage img = picture();
    EXPECT_EQ(0, countColour(img, {1, 1, 101, 19}, face));
    EXPECT_EQ(frameColour, pixelAt(img, 100, 10));
}

TEST_F(barFixture, ARangeBelowThePositionLetsTheBarRunPastTheEdge)
{
    bar.setPos(80);
    // The fill becomes 80 * 100 / 40 = 200 pixels, twice the inner width. Calling setPos() again
    // is what brings the position down to 40.
    bar.setRange(40);
    EXPECT_EQ(80u, bar.pos()) << "setRange alone does not clamp";
    EXPECT_EQ(200, bar.fillLength());
    QImage img = picture();
    EXPECT_EQ(0, countColour(img, {1, 1, 101, 19}, face));
    bar.setPos(80);
    EXPECT_EQ(40u, bar.pos());
}

TEST_F(barFixture, TextModeShowsTheNumberAndCaptionCentred)
{
    bar.setText("objets re\xe7us");
    // A range of 0 switches to text mode, which fillLength() reports as -1.
    bar.setPosAndRange(42, 0);
    EXPECT_EQ(-1, bar.fillLength());
    QImage img = picture();
    grect inner{1, 1, 101, 19};
    // 1000 lies outside the image, so a left edge still at 1000 means that no text was found.
    int left = 1000, top = 1000, bottom = -1;
    for (int y = inner.top; y < inner.bottom; ++y)
        for (int x = inner.left; x < inner.right; ++x)
            if (pixelAt(img, x, y) != face) {
                left = std::min(left, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_LT(left, 1000) << "some text is drawn";
    EXPECT_GE(left, inner.left + 2);
    EXPECT_LE(left, inner.left + 4);
    // The text is centred between y 1 and 19, rounding up: a height of 13 would give (20 - 13 + 1)
    // / 2 = 4.
    int32_t y0 = (inner.top + inner.bottom - bar.textHeight() + 1) / 2;
    EXPECT_GE(top, y0);
    EXPECT_LT(bottom, y0 + bar.textHeight());
    EXPECT_GT(countOtherThan(img, {50, 1, 101, 19}, face), 0) << "the caption follows the number";
}

TEST_F(barFixture, RedrawsHappenOnlyWhenWhatIsShownChanges)
{
    // No events are processed in this test, so a setter has to repaint before it returns to be
    // counted.
    bar.setPos(10);
    EXPECT_EQ(1, bar.paints);
    bar.setPos(10);
    EXPECT_EQ(1, bar.paints) << "same fill: no redraw";

    bar.setPosAndRange(42, 0);
    EXPECT_EQ(2, bar.paints);
    bar.setPos(42);
    bar.setPosAndRange(42, 0);
    EXPECT_EQ(2, bar.paints) << "the same position twice in text mode redraws once";
    bar.setPos(43);
    EXPECT_EQ(3, bar.paints);
    bar.setText("x");
    EXPECT_EQ(4, bar.paints);

    bar.setRange(100);
    EXPECT_EQ(5, bar.paints) << "back to bar mode";
    bar.setText("y");
    EXPECT_EQ(5, bar.paints) << "the caption shows only in text mode";
}

TEST_F(barFixture, ZeroAndInvertedRangesAndTinyWindowsStaySafe)
{
    // The position is cut to 5 of 5, a full bar.
    bar.setPosAndRange(10, 5);
    EXPECT_EQ(5u, bar.pos());
    EXPECT_EQ(100, bar.fillLength());
    bar.setRange(0);
    EXPECT_EQ(-1, bar.fillLength());
    bar.setPos(0);
    // Position 0 fills nothing whatever the range; 0 and not -1 shows that the control left text
    // mode.
    bar.setRange(0xffffffffu); // a negative range handed over as unsigned
    EXPECT_EQ(0, bar.fillLength());
    picture();

    bar.setRange(100);
    bar.setPos(100);
    // The inner width is 1 - 2 = -1 here. Taken as the fill, it would read as text mode.
    bar.moveWindow({0, 0, 1, 20});
    QCoreApplication::processEvents();
    EXPECT_EQ(0, bar.fillLength()) << "a window narrower than its border has no room, and stays in bar mode";
    picture();
    // The border takes y 0 and 3, leaving two rows for the bar.
    bar.moveWindow({0, 0, 102, 4});
    QCoreApplication::processEvents();
    bar.setPos(100);
    QImage img = picture();
    EXPECT_EQ(role(QPalette::Light), pixelAt(img, 50, 3)) << "rows of a low bar stay inside it";
}

TEST(progressBar, DialogsAttachItToTheirCustomControl)
{
    static const gdialogTemplate loading{
        274, "Chargement", 120, 40, {{gcontrolKind::custom, 1148, "", 5, 5, 100, 10, 0, "MORVIK_Progress"}}};
    CProgressBar bar; // registers the class the template names
    struct dialog : gdialog {
        dialog(CProgressBar& b) : gdialog(loading), bar(b) {}
        bool OnInitDialog() override { return bar.subclassDlgItem(1148, *this); }
        CProgressBar& bar;
    } d(bar);
    // -2 is neither a width nor the text mode mark, so a hook that never ran makes the checks
    // below fail.
    int32_t inner = -2, fill = -2;
    // Runs while the dialog is open and ends it with 1, the result doModal() returns.
    gdialog::setModalHook([&](gdialog& dlg) {
        inner = bar.clientRect().width() - 2;
        bar.setPos(100);
        fill = bar.fillLength();
        dlg.endDialog(1);
    });
    EXPECT_EQ(1, d.doModal());
    // The hook captures locals by reference and must not outlive them.
    gdialog::setModalHook(nullptr);
    EXPECT_GT(inner, 0);
    EXPECT_EQ(inner, fill) << "the inner width was measured when the control was attached";
    EXPECT_FALSE(bar.exists());
}
