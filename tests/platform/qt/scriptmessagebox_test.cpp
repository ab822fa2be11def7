// The bound message box: what it answers when its owner check closes it, or keeps it from
// showing at all. A caller that asked a question must never read an answer nobody gave.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <atomic>

#include "platform/qt/scriptmessagebox.h"
#include "support/qt/uiharness.h"

TEST(scriptMessageBox, ClosedByItsOwnerCheckItAnswersTheChoiceThatChangesNothing)
{
    using namespace messageStyle;
    // Each row expects the answer by which nothing is done: Cancel where there is one, otherwise
    // No, and OK when it stands alone.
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
        // The timer fires in the event loop that run() keeps going: it notes that the box is on
        // screen, then makes the owner check fail, which has to close the box.
        QTimer::singleShot(30, [&] {
            shown = host.box() && host.box()->isVisible();
            there = false;
        });
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(r.expected, host.run("Arr\xeater la pompe ?", "ESSAI", r.style)) << r.name;
        EXPECT_TRUE(shown) << r.name;
        EXPECT_LT(clock.elapsed(), 1000) << r.name << ": closed at its next look";
        // The box is gone once run() has returned.
        EXPECT_EQ(nullptr, host.box()) << r.name;
    }
}

TEST(scriptMessageBox, AnOwnerAlreadyGoneShowsNothing)
{
    bool shown = false;
    QTimer watch;
    // Looks at the application's top-level windows every 5 ms, since the host's own box pointer
    // could not show a box made elsewhere.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            shown = shown || (qobject_cast<QMessageBox*>(w) && w->isVisible());
    });
    watch.start(5);
    CScriptMessageBox host([] { return false; });
    EXPECT_EQ(messageAnswer::no, host.run("Arr\xeater ?", "ESSAI", messageStyle::yesNo));
    // Gives the watch time to fire, so a box that appeared late would still be seen.
    processEventsFor(20);
    EXPECT_FALSE(shown);
}
