// A program run by an interactive task on its own thread, with the real windows of this
// computer and a user simulated on the user-interface thread: its dialog and its message
// boxes, what the program sees when the user answers, and what it sees when the tasks are
// told to end while a window is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "ui/qt/runtimedialog.h"
#include "ui/qt/window.h"
#include "script/sclDialog.h"
#include "script/sclInteractiveTask.h"
#include "script/sclSource.h"
#include "support/qt/uiharness.h"

namespace {
constexpr char mainClass[] = "MORVIK_ScriptWindowsTestMain";

class programText : public sclSource {
public:
    explicit programText(const char* text) { code = text; }
    const gstr& getName() const override { return name; }
    sclSource* findLocalProgram(const gstr&) override { return nullptr; }
    int isInternal() const override { return 0; }
    gstr name{"ESSAI"};
};

// What the program was answered, as its statements saw it.
struct answers {
    std::atomic<int32_t> dialog{1000};
    std::atomic<int> confirm{1000};
};

class observedTask : public sclInteractiveTask {
public:
    observedTask(sclSource& program, answers& seen) : sclInteractiveTask(program, nullptr, 0), seen(seen) {}
    int32_t doDialog(sclDialog& dialog) override { return seen.dialog = sclInteractiveTask::doDialog(dialog); }
    int doConfirm(int32_t kind, const gstr& text) override { return seen.confirm = sclInteractiveTask::doConfirm(kind, text); }
    answers& seen;
};

struct scriptWindows : ::testing::Test {
    void SetUp() override
    {
        sclThreadTask::resetBookkeeping();
        previous = dialogPresenter::install(&presenter);
        if (!findWindowClass(mainClass)) {
            gwindowClassInfo info;
            info.name = mainClass;
            registerWindowClass(info);
        }
        ASSERT_TRUE(mainWindow.create(mainClass, "", 0, {0, 0, 640, 480}, nullptr));
        setApplicationMainWindow(&mainWindow);
    }
    void TearDown() override
    {
        EXPECT_TRUE(tasksEnded());
        if (ender.joinable())
            ender.join();
        setApplicationMainWindow(nullptr);
        dialogPresenter::install(previous);
        sclThreadTask::resetBookkeeping();
    }
    void start(const char* text)
    {
        program = std::make_unique<programText>(text);
        sclThreadTask::start(new observedTask(*program, seen));
    }
    // Handles the user-interface thread's events until the condition holds (5 s at most).
    static bool until(const std::function<bool()>& condition) { return processEventsUntil(condition); }
    static bool tasksEnded()
    {
        return until([] { return sclThreadTask::runningTaskCount().waitForZero(gtimeout(0)); });
    }
    static CScriptDialogWindow* dialogWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<CScriptDialogWindow*>(w); d && d->isVisible() && !d->finished())
                return d;
        return nullptr;
    }
    static QMessageBox* messageBox()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                return box;
        return nullptr;
    }
    // Acts on the next message box once it shows. The box runs an event loop of its own,
    // where only timers reach it.
    static void onNextBox(std::function<void(QMessageBox*)> act)
    {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            if (QMessageBox* box = messageBox()) {
                poll->stop();
                poll->deleteLater();
                act(box);
            }
        });
        poll->start(10);
    }
    // Asks the tasks to end from another thread, as the station's close does.
    void endTasks()
    {
        ender = std::thread([] { sclThreadTask::endTasks(); });
    }

    gqtDialogPresenter presenter;
    dialogPresenter* previous = nullptr;
    gwindow mainWindow;
    std::unique_ptr<programText> program;
    answers seen;
    std::thread ender;
};
}

TEST_F(scriptWindows, ADialogOpenWhenTheTasksEndClosesAsCancelledAndTheProgramSeesZero)
{
    start("10 N = 3\n20 NUMEDIT \"Seuil\", N\n30 DIALOG B\n40 END");
    ASSERT_TRUE(until([] { return dialogWindow() != nullptr; }));
    EXPECT_EQ(QStringLiteral("ESSAI"), dialogWindow()->windowTitle());
    processEventsFor(100);
    endTasks();
    // Nobody answers it: it closes at its next look.
    ASSERT_TRUE(until([] { return dialogWindow() == nullptr; }));
    ASSERT_TRUE(tasksEnded());
    EXPECT_EQ(0, seen.dialog.load());
}

TEST_F(scriptWindows, AQuestionOpenWhenTheTasksEndClosesAndTheProgramSeesNo)
{
    // Nobody answers it: it closes at its next look.
    bool closed = false;
    onNextBox([&](QMessageBox* box) {
        QObject::connect(box, &QDialog::finished, [&] { closed = true; });
        QTimer::singleShot(100, [&] { endTasks(); });
    });
    start("10 PROMPT \"Arr\xeater la pompe ?\"\n20 ASK OK%\n30 END");
    ASSERT_TRUE(tasksEnded());
    EXPECT_TRUE(closed) << "the question was shown, then closed";
    EXPECT_EQ(0, seen.confirm.load());
}

// The program's boxes carry its name and the icon of the statement.
TEST_F(scriptWindows, MessageBoxesCarryTheProgramsNameAndTheStatementsIcon)
{
    const struct {
        const char* program;
        QMessageBox::Icon icon;
    } rows[] = {
        {"INFO \"Niveau haut\"", QMessageBox::Information},
        {"PRINT \"Niveau haut\"", QMessageBox::NoIcon},
        {"ERRMSG \"Niveau haut\"", QMessageBox::Critical},
    };
    for (const auto& r : rows) {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::Warning;
        onNextBox([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->button(QMessageBox::Ok)->click();
        });
        start(r.program);
        ASSERT_TRUE(tasksEnded()) << r.program;
        EXPECT_EQ(QStringLiteral("ESSAI"), title) << r.program;
        EXPECT_EQ(QStringLiteral("Niveau haut"), text) << r.program;
        EXPECT_EQ(r.icon, icon) << r.program;
    }
}

// A number edit that holds no number: the program says so and the dialog stays open, the
// focus on the edit, until the user gives a number.
TEST_F(scriptWindows, ANumberEditHoldingNoNumberKeepsTheDialogOpen)
{
    start("10 N = 5\n20 NUMEDIT \"Seuil\", N\n30 DIALOG B\n40 IF N <> 12 THEN END\n50 PROMPT \"fin\"\n60 ASK");
    ASSERT_TRUE(until([] { return dialogWindow() != nullptr; }));
    CScriptDialogWindow* w = dialogWindow();
    auto* field = w->findChild<QLineEdit*>();
    auto* ok = static_cast<QPushButton*>(w->control(gdialogRole::button, 0xFF01));
    ASSERT_TRUE(field && ok);
    QString said;
    onNextBox([&](QMessageBox* box) {
        said = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    field->setText("douze");
    ok->click();
    ASSERT_TRUE(until([&] { return !said.isEmpty() && w->isEnabled(); }));
    EXPECT_EQ(QStringLiteral("Veuillez entrer un nombre."), said);
    EXPECT_FALSE(w->finished());
    EXPECT_EQ(field, w->focusWidget());
    // The program goes on to its question only with N = 12.
    QString asked;
    onNextBox([&](QMessageBox* box) {
        asked = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    field->setText("12");
    ok->click();
    ASSERT_TRUE(tasksEnded());
    EXPECT_EQ(1, seen.dialog.load());
    EXPECT_EQ(QStringLiteral("fin"), asked);
}
