/*
 * Checks how numbered commands reach their handlers from shortcuts, menu items, bound actions and
 * child windows, and how timers and idle tasks are delivered. The tests share a frame whose
 * handlers count their runs and whose update handler for command 100 reports a flag the test can
 * flip. Keys, menu openings and messages are delivered directly, so their effect can be read on
 * the next line. Timers and idle work need the event loop, so those tests wait on a condition with
 * a long limit instead of sleeping.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QAction>
#include <QMenu>
#include <QTimer>

#include "ui/qt/qtlayer.h"
#include "ui/qt/window.h"
#include "platform/uithread.h"
#include "support/qt/uiharness.h"

namespace {
const char testClass[] = "MORVIK_CommandTest";

class frame : public gwindow {
public:
    frame()
    {
        // Every frame registers the same class name. From the second frame on the call just
        // returns false, and the class stays usable.
        gwindowClassInfo info;
        info.name = testClass;
        registerWindowClass(info);
        onCommand(100, [this] { ++runs; });
        onUpdate(100, [this](gcommandUi& ui) { ui.enable(allowed); });
        onCommand(101, [this] { ++otherRuns; });
        onUpdate(102, [](gcommandUi& ui) {
            ui.setCheck(1);
            // A lone 0xE9 byte is not valid UTF-8, so the text has to be converted from its code
            // page to show as "é"; the menu test compares it with a proper Unicode string.
            ui.setText("&Coch\xe9"); // Windows-1252 bytes
        });
        // A command nobody runs is reported disabled, so 102 needs a handler even though it has
        // nothing to do.
        onCommand(102, [] {});
    }
    // Records the order of delivery. With killOnFire set, whichever of timers 1 and 2 comes first
    // kills both, itself included.
    void OnTimer(uint32_t id) override
    {
        fired.push_back(id);
        if (killOnFire) {
            killTimer(1);
            killTimer(2);
        }
    }

    // Read by the update handler when it is asked, so a change shows in a menu or action after the
    // next query, not at once.
    bool allowed = true;
    bool killOnFire = false;
    int runs = 0;
    int otherRuns = 0;
    std::vector<uint32_t> fired;
};

void pressKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    // sendEvent delivers before returning and takes no ownership, so the event can live on the
    // stack.
    QCoreApplication::sendEvent(w, &press);
}
}

TEST(commands, AnUpdateHandlerThatDisablesACommandStopsItsShortcut)
{
    frame f;
    ASSERT_TRUE(f.create(testClass, "frame", wsVisible, {0, 0, 200, 100}, nullptr));
    gwindow child;
    ASSERT_TRUE(child.create(testClass, "", wsChild | wsVisible, {10, 10, 50, 50}, &f, 7));
    // Ctrl+K stands for command 100. The table belongs to the frame, while the first key goes to
    // the child.
    f.setAccelerators({{accControl, 'K', 100}});

    pressKey(child.qwidget(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(1, f.runs) << "a key pressed in a child reaches the frame's accelerators";

    f.allowed = false;
    pressKey(child.qwidget(), Qt::Key_K, Qt::ControlModifier);
    // Both routes are tried, through the child and on the frame itself, and the count must stay at
    // 1.
    pressKey(f.qwidget(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(1, f.runs);
    EXPECT_FALSE(f.runCommand(100));

    // allowed is still false here, so the count would stay at 1 for that reason too.
    pressKey(f.qwidget(), Qt::Key_K, Qt::NoModifier);
    EXPECT_EQ(1, f.runs) << "the modifiers are part of the shortcut";
}

TEST(commands, CommandsRouteFromAChildToItsParentsAndTheApplication)
{
    frame f;
    ASSERT_TRUE(f.create(testClass, "frame", 0, {0, 0, 200, 100}, nullptr));
    gwindow child;
    ASSERT_TRUE(child.create(testClass, "", wsChild, {0, 0, 10, 10}, &f, 3));
    EXPECT_TRUE(child.runCommand(101));
    EXPECT_EQ(1, f.otherRuns);

    gcommandTarget application;
    int appRuns = 0;
    application.onCommand(500, [&] { ++appRuns; });
    EXPECT_FALSE(child.queryCommand(500).enabled) << "a command nobody runs is disabled";
    setApplicationCommandTarget(&application);
    EXPECT_TRUE(child.queryCommand(500).enabled);
    EXPECT_TRUE(child.runCommand(500));
    // The target is a local object, so it must be withdrawn before the test returns, or later
    // routing would reach a dead object.
    setApplicationCommandTarget(nullptr);
    EXPECT_EQ(1, appRuns);

    EXPECT_EQ(1, child.sendMessage(msgCommand, 101)) << "msgCommand carries the id in its low word";
    // One run came from runCommand and one from the message, which makes 2.
    EXPECT_EQ(2, f.otherRuns);
}

TEST(commands, OpeningAMenuAsksTheUpdateHandlers)
{
    frame f;
    ASSERT_TRUE(f.create(testClass, "frame", 0, {0, 0, 200, 100}, nullptr));
    gmenu menu(&f);
    menu.appendItem(100, "&Lancer");
    menu.appendSeparator();
    menu.appendItem(102, "Option");
    menu.appendItem(999, "Personne");
    f.allowed = false;
    // Emitting the signal stands in for opening the menu: the update handlers run without anything
    // appearing on screen.
    Q_EMIT menu.qmenu()->aboutToShow();
    QList<QAction*> items = menu.qmenu()->actions();
    // The separator counts as an action too, so 100, 102 and 999 sit at indexes 0, 2 and 3.
    ASSERT_EQ(4, items.size());
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_EQ(QString::fromUtf8("&Coché"), items[2]->text());
    EXPECT_FALSE(items[3]->isEnabled());

    f.allowed = true;
    // The items fetched before are the ones refreshed, so the same pointers show the new state.
    Q_EMIT menu.qmenu()->aboutToShow();
    EXPECT_TRUE(items[0]->isEnabled());
    items[0]->trigger();
    EXPECT_EQ(1, f.runs);
}

TEST(timers, AKilledTimerNeverFiresAndAnotherStillDoes)
{
    frame f;
    ASSERT_TRUE(f.create(testClass, "frame", 0, {0, 0, 20, 20}, nullptr));
    // Timer 7 has the shorter delay, so a kill that failed would most likely show as a 7 ahead of
    // the 8.
    f.setTimer(7, 1);
    f.setTimer(8, 5);
    EXPECT_TRUE(f.killTimer(7));
    // The second kill finds no such timer and says so.
    EXPECT_FALSE(f.killTimer(7));
    // Wait for the other timer, not for time.
    ASSERT_TRUE(guiThread::current().waitUntil([&] { return !f.fired.empty(); }, 20000));
    EXPECT_EQ(8u, f.fired.front());
    f.killTimer(8);
    for (uint32_t id : f.fired)
        EXPECT_NE(7u, id);
}

TEST(timers, ATimerKilledByAnotherTimerDueAtTheSameTimeIsNotDelivered)
{
    frame f;
    ASSERT_TRUE(f.create(testClass, "frame", 0, {0, 0, 20, 20}, nullptr));
    f.killOnFire = true;
    f.setTimer(1, 0);
    // Both are due at once, so the second may already be waiting when the first handler kills it.
    f.setTimer(2, 0);
    ASSERT_TRUE(guiThread::current().waitUntil([&] { return !f.fired.empty(); }, 20000));
    // A timer set afterwards fires after any that was due before it.
    f.killOnFire = false;
    f.setTimer(3, 0);
    // back() needs a non-empty list, which the wait above guarantees.
    ASSERT_TRUE(guiThread::current().waitUntil([&] { return f.fired.back() == 3; }, 20000));
    f.killTimer(3);
    // The list holds 1 or 2, then 3. A third entry would mean a killed timer was still delivered.
    EXPECT_EQ(2u, f.fired.size()) << "the first handler killed both timers";
}

TEST(commands, IdleWorkRunsWhenTheUiThreadRunsOutOfEvents)
{
    int runs = 0;
    int task = gqtLayer::addIdleTask([&] { ++runs; });
    // The empty single shot gives the loop an event to process, after which it runs dry and
    // reaches its idle moment.
    QTimer::singleShot(1, [] {});
    ASSERT_TRUE(guiThread::current().waitUntil([&] { return runs > 0; }, 20000));
    gqtLayer::removeIdleTask(task);
    int seen = runs;
    // Another task sees the next idle moment; the removed one must not have run in it.
    int laterRuns = 0;
    int later = gqtLayer::addIdleTask([&] { ++laterRuns; });
    QTimer::singleShot(1, [] {});
    EXPECT_TRUE(guiThread::current().waitUntil([&] { return laterRuns > 0; }, 20000));
    gqtLayer::removeIdleTask(later);
    EXPECT_EQ(seen, runs);
}

TEST(commands, ActionsBoundToCommandsFollowTheirUpdateHandlersOnIdle)
{
    frame f;
    ASSERT_TRUE(f.create(testClass, "frame", 0, {0, 0, 200, 100}, nullptr));
    QAction run(nullptr), option(nullptr);
    {
        gcommandActions actions(&f);
        actions.bind(&run, 100);
        actions.bind(&option, 102);
        f.allowed = false;
        QTimer::singleShot(1, [] {});
        // Nothing calls update() before this wait, so the change must come from idle work.
        ASSERT_TRUE(guiThread::current().waitUntil([&] { return !run.isEnabled(); }, 20000));
        EXPECT_TRUE(option.isChecked());
        f.allowed = true;
        // Applies the handlers' answers immediately, with no wait for idle.
        actions.update();
        EXPECT_TRUE(run.isEnabled());
        run.trigger();
        EXPECT_EQ(1, f.runs);
    }
    // The action outlives the binding and is still enabled, so the unchanged count shows that the
    // connection is gone.
    run.trigger();
    EXPECT_EQ(1, f.runs) << "the binding ends with its object";
}
