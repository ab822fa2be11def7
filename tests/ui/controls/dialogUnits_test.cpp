/*
 * Checks that dialogUnits keeps what readDialogFontMetrics measured, the character width plus 1
 * and the height, when the default GUI font changes later.
 */
#include <gtest/gtest.h>

#include <QFont>

#include "ui/qt/qtlayer.h"
#include "ui/qt/runtimedialog.h"

TEST(dialogUnits, AreTheDefaultGuiFontsAsMeasuredOnceAtStartUp)
{
    const QFont desktops = gqtLayer::defaultGuiFont();
    readDialogFontMetrics();
    const gsize measured = gqtLayer::defaultGuiCharacterSize();
    EXPECT_EQ(measured.cx + 1, dialogUnits().x);
    EXPECT_EQ(measured.cy, dialogUnits().y);

    QFont larger = desktops;
    // Four times the height, so the assertion below can prove that the font really changed.
    larger.setPixelSize(4 * measured.cy);
    gqtLayer::setDefaultGuiFont(larger);
    ASSERT_NE(measured.cy, gqtLayer::defaultGuiCharacterSize().cy);
    EXPECT_EQ(measured.cx + 1, dialogUnits().x) << "a later change of the desktop's font changes nothing";
    EXPECT_EQ(measured.cy, dialogUnits().y);
    gqtLayer::setDefaultGuiFont(desktops);
}
