// Every text of every dialog template shows whole at the default font, at each size a desktop
// gives it (the dialogs grow with the font's average letter, a text with its own letters): a
// label's lines fit its height at its width, and a check box, a radio button, a button or a
// group's title fits its width. Texts filled in at run time are the dialogs' own tests'.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QRadioButton>
#include <QStyle>

#include <string>

#include "ui/qt/qtext.h"
#include "ui/qt/qtlayer.h"
#include "resources/dialogs.h"
#include "support/qt/uiharness.h"

namespace {
// Why the control's text does not show whole there; empty when it does.
std::string cut(const gcontrolTemplate& c)
{
    const QString text = withoutMnemonics(QString::fromUtf8(c.text));
    if (text.isEmpty())
        return {};
    const grect place = gqtLayer::mapDialogRect({c.x, c.y, c.x + c.cx, c.y + c.cy});
    const QFont font = gqtLayer::defaultGuiFont();
    const QFontMetrics metrics(font);
    int needed = 0;
    int room = place.width();
    switch (c.kind) {
    case gcontrolKind::staticText: {
        // In lines: a line a pixel lower than the label still reads.
        const int wrapped =
            metrics.boundingRect(QRect(0, 0, std::max(1, place.width()), 1 << 20), Qt::TextWordWrap, text).height();
        needed = (wrapped + metrics.lineSpacing() / 2) / metrics.lineSpacing();
        room = std::max(1, (place.height() + 2) / metrics.lineSpacing());
        if (needed <= room)
            return {};
        return "«" + std::string(c.text) + "» needs " + std::to_string(needed) + " lines, has " + std::to_string(room);
    }
    case gcontrolKind::checkBox: {
        QCheckBox box(text);
        box.setFont(font);
        needed = box.sizeHint().width();
        break;
    }
    case gcontrolKind::radioButton: {
        QRadioButton radio(text);
        radio.setFont(font);
        needed = radio.sizeHint().width();
        break;
    }
    case gcontrolKind::pushButton:
    case gcontrolKind::defaultPushButton:
        needed = metrics.horizontalAdvance(text) + 2 * QApplication::style()->pixelMetric(QStyle::PM_ButtonMargin);
        break;
    case gcontrolKind::groupBox: needed = metrics.horizontalAdvance(text) + 2 * metrics.averageCharWidth(); break;
    default: return {};
    }
    if (needed <= room)
        return {};
    return "«" + std::string(c.text) + "» needs " + std::to_string(needed) + " pixels, has " + std::to_string(room);
}
}

TEST(dialogLabels, EveryTemplatesTextsShowWholeAtTheDefaultFont)
{
    atEachDesktopFontSize([](int) {
        int templates = 0;
        for (uint32_t id : dialogTemplateNumbers()) {
            const gdialogTemplate* t = findDialogTemplate(id);
            ++templates;
            for (const gcontrolTemplate& c : t->controls)
                EXPECT_EQ("", cut(c)) << "dialog " << id << " «" << t->caption << "»";
        }
        EXPECT_GT(templates, 40);
    });
}
