#include "ui/controls/ownerComboBox.h"

#include <QAbstractItemView>
#include <QFontMetrics>

#include <algorithm>

#include "platform/qt/window.h"

namespace {
constexpr int32_t entryMargin = 5;
}

void COwnerComboBox::measureDropDown()
{
    dropped = 0;
    if (count() > 0) {
        QFontMetrics metrics(font());
        const int32_t bar = gwindow::scrollBarSize(sbVert);
        for (int i = 0; i < count(); ++i)
            dropped = std::max<int32_t>(dropped, metrics.horizontalAdvance(itemText(i)) + bar + entryMargin);
    }
    // 0 lets the list keep the box's own width.
    view()->setMinimumWidth(dropped);
}

void COwnerComboBox::showPopup()
{
    measureDropDown();
    QComboBox::showPopup();
}
