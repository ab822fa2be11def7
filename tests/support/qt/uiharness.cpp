/*
 * Runs the user-interface test programs and gives them tools to render widgets, count pixels and
 * wait for events. runUiTests fixes what drawing depends on (platform, style, palette, font)
 * before a test runs, which lets the pixel counts compare exact colours. The two waiting functions
 * turn the event loop in short passes instead of sleeping, so timers and posted events are still
 * delivered meanwhile.
 */
#include "support/qt/uiharness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontInfo>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleFactory>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "ui/qt/painter.h"
#include "ui/qt/qtlayer.h"
#include "ui/qt/translation.h"
#include "ui/qt/window.h"
#include "support/testProgram.h"

QPalette harnessPalette()
{
    QPalette p;
    auto set = [&](QPalette::ColorRole role, QColor c) {
        p.setColor(QPalette::Active, role, c);
        p.setColor(QPalette::Inactive, role, c);
        p.setColor(QPalette::Disabled, role, c);
    };
    set(QPalette::Window, QColor(212, 208, 200));
    set(QPalette::WindowText, QColor(0, 0, 0));
    set(QPalette::Base, QColor(255, 255, 255));
    set(QPalette::AlternateBase, QColor(240, 240, 240));
    set(QPalette::Text, QColor(0, 0, 0));
    set(QPalette::Button, QColor(212, 208, 200));
    set(QPalette::ButtonText, QColor(0, 0, 0));
    set(QPalette::Highlight, QColor(10, 36, 106));
    set(QPalette::HighlightedText, QColor(255, 255, 255));
    set(QPalette::Light, QColor(255, 255, 255));
    set(QPalette::Midlight, QColor(223, 223, 223));
    set(QPalette::Dark, QColor(128, 128, 128));
    set(QPalette::Mid, QColor(160, 160, 160));
    set(QPalette::Shadow, QColor(64, 64, 64));
    set(QPalette::ToolTipBase, QColor(255, 255, 225));
    set(QPalette::ToolTipText, QColor(0, 0, 0));
    // These three come after the calls of set, which give the disabled group the active colours
    // too; placed earlier, they would be overwritten with black.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    return p;
}

int runUiTests(int argc, char** argv)
{
    // Qt picks its platform plugin when the QApplication is constructed, so this comes first; the
    // 1 replaces a value already in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    isolateTestProgram();
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(harnessPalette());
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setHintingPreference(QFont::PreferFullHinting);
    QApplication::setFont(font);
    // QFont keeps the family asked for, QFontInfo tells the one matched: they differ when another
    // font stands in.
    if (QFontInfo(font).family() != font.family())
        std::fprintf(stderr, "note: the font DejaVu Sans is missing (fonts-dejavu-core); pixel checks of text may fail\n");
    gqtLayer::setDefaultGuiFont(font);
    if (!installFrenchQtTexts())
        std::fprintf(stderr, "note: Qt's French texts are missing (qt6-translations-l10n); tests of them fail\n");
    gqtLayer::start();
    // The result is held so that the layer stops after the tests but while app still exists.
    int result = RUN_ALL_TESTS();
    gqtLayer::stop();
    return result;
}

QImage renderWidget(QWidget* widget)
{
    // The null image is 0 by 0: the counts find nothing in it, and countDifferences of two such
    // images gives 0, not -1.
    if (!widget)
        return QImage();
    QImage image(widget->size(), QImage::Format_RGB32);
    // A new QImage's pixels are uninitialised. Magenta is in no role of harnessPalette, so a spot
    // the widget leaves unpainted stands out.
    image.fill(Qt::magenta);
    widget->render(&image);
    return image;
}

QImage renderWindow(const gwindow& window) { return renderWidget(window.qwidget()); }

gcolour pixelAt(const QImage& image, int x, int y) { return fromQColor(image.pixelColor(x, y)); }

// Right and bottom are excluded: left 0, right 10, top 0, bottom 5 is 50 pixels. Those outside the
// image are skipped, and the colour's bits above the low 24 are ignored.
int countColour(const QImage& image, const grect& area, gcolour colour)
{
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && pixelAt(image, x, y) == (colour & 0xffffff))
                ++n;
    return n;
}

// Pixels outside the image are skipped here too, so this and countColour add up to the part of the
// area inside the image.
int countOtherThan(const QImage& image, const grect& area, gcolour colour)
{
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && pixelAt(image, x, y) != (colour & 0xffffff))
                ++n;
    return n;
}

int countDifferences(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff);
    return n;
}

void processEventsFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // At least one pass, however long the machine kept this thread from running.
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (clock.elapsed() < milliseconds);
}

bool processEventsUntil(const std::function<bool()>& condition, int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // Asked once more past the bound: the condition may have come true while this thread was
        // kept from running.
        if (clock.elapsed() > boundMs)
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void atEachDesktopFontSize(const std::function<void(int pixels)>& run)
{
    // The desktop gives the application its font, which the widgets draw with and the dialog
    // units follow: both change together.
    const QFont application = QApplication::font();
    const QFont desktop = gqtLayer::defaultGuiFont();
    for (int pixels = 11; pixels <= 17; ++pixels) {
        SCOPED_TRACE(pixels);
        QFont face(desktop);
        face.setPixelSize(pixels);
        face.setHintingPreference(QFont::PreferNoHinting);
        QApplication::setFont(face);
        gqtLayer::setDefaultGuiFont(face);
        // A fatal assertion inside run leaves run alone, so the remaining sizes still run and the
        // fonts are put back.
        run(pixels);
    }
    QApplication::setFont(application);
    gqtLayer::setDefaultGuiFont(desktop);
}

bool showsWhole(const QLineEdit* edit, const QString& text)
{
    QStyleOptionFrame frame;
    frame.initFrom(edit);
    // initFrom does not set the frame's width; left at 0, the contents would take in the frame and
    // too long a text would pass.
    frame.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit);
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit);
    // The edit keeps two pixels either side of its text.
    return edit->fontMetrics().horizontalAdvance(text) <= contents.width() - 4;
}
