#include "ui/qt/tabstrip.h"

#include <QSignalBlocker>

gtabStrip::gtabStrip(QWidget* parent) : QTabBar(parent)
{
    setExpanding(false);
    // Whole texts: the styles that shorten a tab's text would do so by default.
    setElideMode(Qt::ElideNone);
    connect(this, &QTabBar::currentChanged, this, [this](int tab) {
        if (onChange)
            onChange(tab);
    });
}

void gtabStrip::addTab(const char* utf8)
{
    const QSignalBlocker quiet(this);
    QTabBar::addTab(QString::fromUtf8(utf8));
}

void gtabStrip::select(int32_t tab)
{
    const QSignalBlocker quiet(this);
    setCurrentIndex(tab);
}
