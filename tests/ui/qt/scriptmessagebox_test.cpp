// The bound message box: what it answers when its owner check closes it, or keeps it from
// showing at all. A caller that asked a question must never read an answer nobody gave.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <atomic>

#include "ui/qt/scriptmessagebox.h"
#include "ui/qt/window.h"
#include "support/qt/uiharness.h"

TEST(scriptMessageBox, ClosedByItsOwnerCheckItAnswersTheChoiceThatChangesNothing)
{
    using namespace messageStyle;
    const struct {
        const char* name;
        uint32_t style;
        messageAnswer expected;
    } rows[] = {
        {"OK alone", ok | iconInformation, messageAnswer::ok},
        {"OK/Cancel", okCancel, messageAnswer::cancel},
        {"Yes/No", yesNo | iconQuestion, messageAnswer::no},
        {"Yes/No/Cancel", yesNoCancel, messageAnswer::cancel},
    };
    for (const auto& r : rows) {
        std::atomic<bool> there{true};
        CScriptMessageBox host([&] { return there.load(); });
        bool shown = false;
        QTimer::singleShot(30, [&] {
            shown = host.box() && host.box()->isVisible();
            there = false;
        });
        // Nobody answers it: it closes at its next look.
        EXPECT_EQ(r.expected, host.run("Arr\xeater la pompe ?", "ESSAI", r.style)) << r.name;
        EXPECT_TRUE(shown) << r.name;
        EXPECT_EQ(nullptr, host.box()) << r.name;
    }
}

TEST(scriptMessageBox, AnOwnerAlreadyGoneShowsNothing)
{
    bool shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            shown = shown || (qobject_cast<QMessageBox*>(w) && w->isVisible());
    });
    watch.start(5);
    CScriptMessageBox host([] { return false; });
    EXPECT_EQ(messageAnswer::no, host.run("Arr\xeater ?", "ESSAI", messageStyle::yesNo));
    processEventsFor(20);
    EXPECT_FALSE(shown);
}

// Escape, typed as the operator types it, answers as a box closed without a button does: No or
// Annuler in every question; the desktop's Abandonner where neither is offered.
TEST(scriptMessageBox, EscapeAnswersTheChoiceThatChangesNothing)
{
    using namespace messageStyle;
    const struct {
        const char* name;
        uint32_t style;
        messageAnswer expected;
    } rows[] = {
        {"OK alone", ok, messageAnswer::ok},
        {"OK/Cancel", okCancel | iconQuestion, messageAnswer::cancel},
        {"Yes/No", yesNo | iconExclamation, messageAnswer::no},
        {"Yes/No with No the default", yesNo | defaultButton2, messageAnswer::no},
        {"Yes/No/Cancel", yesNoCancel, messageAnswer::cancel},
        {"Retry/Cancel", retryCancel, messageAnswer::cancel},
        {"Abort/Retry/Ignore", abortRetryIgnore, messageAnswer::abort},
    };
    for (const auto& r : rows) {
        CScriptMessageBox host;
        // Timers of the row end with it: a later row or test never meets them.
        QObject rowScope;
        QTimer typing;
        QObject::connect(&typing, &QTimer::timeout, [&] {
            QMessageBox* box = host.box();
            if (!box || !box->isVisible() || !box->windowHandle())
                return;
            typing.stop();
            QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
        });
        typing.start(5);
        QTimer::singleShot(30000, &rowScope, [&] {
            if (host.box())
                host.box()->done(-1); // the row fails rather than hangs
        });
        EXPECT_EQ(r.expected, host.run("Voulez-vous entrer maintenant\xa0?", "", r.style)) << r.name;
    }
}

// A box belongs to the console's window, and shows over it, also while the console is not the
// application in front (no window of it active).
TEST(scriptMessageBox, ABoxShowsOverTheConsolesWindowWhateverIsInFront)
{
    gwindowClassInfo info;
    info.name = "MORVIK_BoxOwnerTest";
    registerWindowClass(info);
    gwindow main;
    ASSERT_TRUE(main.create(info.name.c_str(), gstr("Console"), wsOverlappedWindow | wsVisible, {60, 40, 700, 520}, nullptr));
    setApplicationMainWindow(&main);
    for (bool inFront : {true, false}) {
        if (inFront)
            main.qwidget()->activateWindow();
        else
            QApplication::setActiveWindow(nullptr);
        QWidget* owner = nullptr;
        CScriptMessageBox host;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (QMessageBox* box = host.box(); box && box->isVisible()) {
                look.stop();
                owner = box->parentWidget();
                box->done(-1);
            }
        });
        look.start(5);
        host.run("Port perdu", "", messageStyle::ok);
        EXPECT_EQ(main.qwidget(), owner) << (inFront ? "in front" : "another application in front");
    }
    setApplicationMainWindow(nullptr);
    main.destroyWindow();
}
