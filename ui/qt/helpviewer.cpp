/*
 * Shows HTML pages in a single browser window that showHelpPage creates on first need and reuses
 * while it exists. Each request first proves the page readable, then sets the captions, loads the
 * page if it is not the one showing, and scrolls to the anchor. Closing the window deletes it and
 * clears the shared pointer, so the next request builds a new one.
 */
#include "ui/qt/helpviewer.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/qt/qtext.h"
#include "ui/qt/window.h"
#include "platform/textcodec.h"

namespace {
class helpWindow : public QWidget {
public:
    explicit helpWindow(QWidget* owner) : QWidget(owner, Qt::Window)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        browser = new QTextBrowser(this);
        browser->setOpenExternalLinks(true);
        contents = new QPushButton(this);
        back = new QPushButton(this);
        forward = new QPushButton(this);
        back->setEnabled(false);
        forward->setEnabled(false);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(contents);
        buttons->addWidget(back);
        buttons->addWidget(forward);
        buttons->addStretch(1);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(browser, 1);
        QObject::connect(contents, &QPushButton::clicked, browser, &QTextBrowser::home);
        QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
        QObject::connect(forward, &QPushButton::clicked, browser, &QTextBrowser::forward);
        QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        QObject::connect(browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
        // A shortcut of the window, so Escape closes it even while the browser or a button has the
        // focus.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        QObject::connect(escape, &QShortcut::activated, this, &QWidget::close);
        resize(760, 620);
    }

    void label(const ghelpViewerTexts& texts)
    {
        setWindowTitle(toQString(texts.title.c_str()));
        contents->setText(toQString(texts.contents.c_str()));
        back->setText(toQString(texts.back.c_str()));
        forward->setText(toQString(texts.forward.c_str()));
    }

    void go(const QUrl& page, const std::string& at)
    {
        // Following a link within the page leaves a fragment in the source. Comparing without it
        // means that qrc:/a.html#keys counts as qrc:/a.html, which is scrolled and not loaded
        // again.
        if (browser->source().adjusted(QUrl::RemoveFragment) != page)
            browser->setSource(page);
        anchor = at;
        // An empty request goes to the page's own anchor of this name, while the anchor member
        // stays empty.
        if (at.empty())
            browser->scrollToAnchor(QStringLiteral("sommaire"));
        else
            browser->scrollToAnchor(QString::fromStdString(cp1252ToUtf8(at)));
    }

    QTextBrowser* browser;
    QPushButton* contents;
    QPushButton* back;
    QPushButton* forward;
    std::string anchor;
};

// Becomes null by itself when the window is deleted, whether by closing or along with its owner.
QPointer<helpWindow> shown;

QUrl pageUrl(const std::string& page)
{
    const QString path = QString::fromStdString(cp1252ToUtf8(page));
    // QFile reads ":/a.html" as it stands, but the browser needs a URL: "qrc:/a.html".
    return path.startsWith(u':') ? QUrl(QStringLiteral("qrc") + path) : QUrl::fromLocalFile(path);
}
}

bool showHelpPage(gwindow& owner, const std::string& page, const std::string& anchor, const ghelpViewerTexts& texts)
{
    const QString path = QString::fromStdString(cp1252ToUtf8(page));
    QFile file(path);
    // Opening is only a test; on failure a window already showing is left as it was.
    if (page.empty() || !file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    if (!shown) {
        QWidget* over = owner.topLevel()->qwidget();
        shown = new helpWindow(over);
        // Only a new window is centred over its owner; one already there stays where the user put
        // it.
        if (over)
            shown->move(over->geometry().center() - shown->rect().center());
    }
    shown->label(texts);
    shown->go(pageUrl(page), anchor);
    shown->show();
    shown->raise();
    shown->activateWindow();
    return true;
}

// A closed window is deleted a little later, from the event loop, so the pointer alone does not
// prove that it shows.
bool helpViewerShown() { return shown && shown->isVisible(); }

std::string helpViewerDocumentTitle()
{
    return shown ? utf8ToCp1252(shown->browser->documentTitle().toStdString()) : std::string();
}

std::string helpViewerAnchor() { return shown ? shown->anchor : std::string(); }

void closeHelpViewer()
{
    if (shown)
        shown->close();
}
