// The window of a dialog described at run time, shown from its owner's thread as a script's
// is: every kind of item with its controls, the filters of the number fields, the buttons that
// wait for content, a window held after a button until its owner answers, and an owner found
// gone. A picture of the dialog with every kind of item is left for review.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "platform/locale.h"
#include "ui/qt/qtlayer.h"
#include "ui/qt/runtimedialog.h"
#include "ui/qt/window.h"
#include "platform/textcodec.h"
#include "script/gruntimeDialog.h"
#include "script/sclDialogList.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"

namespace {
class ownedDialog : public gruntimeDialog {
public:
    int onInit() override { return 1; }
    int32_t onButton(int32_t id) override
    {
        lastButton = id;
        return buttonAnswer;
    }
    void onAbort() override { ++aborts; }
    bool isOwnerAlive() override { return alive; }

    std::atomic<int32_t> buttonAnswer{0};
    std::atomic<int32_t> lastButton{-1};
    std::atomic<int> aborts{0};
    std::atomic<bool> alive{true};
};

// The dialog shown from a thread of its own, the test acting on the user-interface thread.
struct shownDialog {
    // The dialog is laid out already.
    explicit shownDialog(ownedDialog& d) : dialog(d)
    {
        before = windows();
        owner = std::thread([this] {
            result = dialog.show(nullptr);
            ended = true;
        });
    }
    ~shownDialog()
    {
        if (owner.joinable()) {
            dialog.close();
            waitForEnd();
        }
    }
    static std::vector<CScriptDialogWindow*> windows()
    {
        std::vector<CScriptDialogWindow*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<CScriptDialogWindow*>(w); d && !d->finished())
                found.push_back(d);
        return found;
    }
    // The window that this dialog opened.
    CScriptDialogWindow* window()
    {
        for (int i = 0; i < 400; ++i) {
            for (CScriptDialogWindow* w : windows())
                if (std::find(before.begin(), before.end(), w) == before.end())
                    return w;
            processEventsFor(5);
        }
        return nullptr;
    }
    bool waitForEnd(int boundMs = 5000)
    {
        processEventsUntil([&] { return ended.load(); }, boundMs);
        if (ended && owner.joinable())
            owner.join();
        return ended;
    }

    ownedDialog& dialog;
    std::vector<CScriptDialogWindow*> before;
    std::thread owner;
    std::atomic<int32_t> result{1000};
    std::atomic<bool> ended{false};
};

constexpr char mainClass[] = "MORVIK_RuntimeDialogTestMain";

// The presenter in force and a main window, as in the running console.
struct runtimeDialogFixture : ::testing::Test {
    void SetUp() override
    {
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
        setApplicationMainWindow(nullptr);
        dialogPresenter::install(previous);
    }
    gqtDialogPresenter presenter;
    dialogPresenter* previous = nullptr;
    gwindow mainWindow;
};

std::unique_ptr<sclDialogEdit> edit(int32_t kind, const char* label, const char* units = "")
{
    auto e = std::make_unique<sclDialogEdit>();
    e->kind = kind;
    e->label = gstr(label);
    e->units = gstr(units);
    return e;
}

template <class T>
T* as(CScriptDialogWindow* w, gdialogRole role, int32_t id)
{
    return dynamic_cast<T*>(w->control(role, id));
}

int32_t buttonId(int32_t id) { return gruntimeDialog::buttonIdBase + id; }
}

TEST_F(runtimeDialogFixture, EveryKindOfItemHasItsControlsAndTheButtonsWaitForContent)
{
    ownedDialog d;
    d.title = gstr("R\xe9glages du port");
    d.addItem(std::make_unique<sclDialogText>(gstr("Choisissez les r\xe9glages du port de la ligne 2."))); // 0
    d.addItem(std::make_unique<sclDialogLine>());                                                          // 1
    d.addItem(edit(sclDialogEdit::numberEdit,
                   "D\xe9"
                   "bit:",
                   "bit/s"));                                    // 2
    auto address = edit(sclDialogEdit::integerEdit, "Adresse:"); // 3
    address->minimum = 0;
    address->maximum = 100000;
    d.addItem(std::move(address));
    d.addItem(edit(sclDialogEdit::passwordEdit, "Mot de passe:"));           // 4
    d.addItem(edit(sclDialogEdit::stringEdit, "Commentaire\r"));             // 5
    d.addItem(std::make_unique<sclDialogCheckBox>(gstr("A_ctif")));          // 6
    d.addItem(std::make_unique<sclDialogCheckBox>(gstr("Journal & trace"))); // 7
    auto parity = std::make_unique<sclDialogRadioGroup>();                   // 8
    parity->addRadioButton(gstr("Pair"));
    parity->addRadioButton(gstr("Impair"));
    parity->addRadioButton(gstr("Aucune"));
    d.addItem(std::move(parity));
    auto ports = std::make_unique<sclDialogList>(); // 9
    ports->label = gstr("Ports:");
    ports->lines.lines = {gstr("A"), gstr(), gstr("C")};
    d.addItem(std::move(ports));
    auto speed = std::make_unique<sclDialogMenu>(); // 10
    speed->label = gstr("Vitesse:");
    speed->lines.lines = {gstr("9600"), gstr("19200"), gstr("38400")};
    d.addItem(std::move(speed));
    d.addButton(gstr("Appliquer"), gruntimeDialog::normalButton);
    d.addButton(gstr("D_\xe9"
                     "faut"),
                gruntimeDialog::uncheckedButton);
    d.addButton(gstr("Fermer"), gruntimeDialog::cancelButton);
    d.layOut(sclDialogMeasure());
    d.form.find(9 * 256)->state = 3;  // C
    d.form.find(10 * 256)->state = 7; // no such entry: no selection

    shownDialog run(d);
    CScriptDialogWindow* w = run.window();
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(QString::fromUtf8("Réglages du port"), w->windowTitle());
    EXPECT_EQ(QSize(d.form.client.cx, d.form.client.cy), w->size());

    // The integer field's arrows: 100000 is beyond what they count.
    EXPECT_EQ((std::pair<int32_t, int32_t>{0, 32767}), w->upDownRange(3 * 256 + 4));
    // A check box right after a check box goes on in the same group.
    EXPECT_TRUE(w->startsGroup(gdialogRole::checkBox, 6 * 256));
    EXPECT_FALSE(w->startsGroup(gdialogRole::checkBox, 7 * 256));
    EXPECT_EQ(QString("&Actif"), as<QCheckBox>(w, gdialogRole::checkBox, 6 * 256)->text());
    EXPECT_EQ(QString("Journal && trace"), as<QCheckBox>(w, gdialogRole::checkBox, 7 * 256)->text());

    // The label that ends with a carriage return stands above its field.
    QLineEdit* comment = as<QLineEdit>(w, gdialogRole::textField, 5 * 256);
    ASSERT_NE(nullptr, comment);
    QWidget* commentLabel = nullptr;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->text() == "Commentaire")
            commentLabel = l;
    ASSERT_NE(nullptr, commentLabel);
    EXPECT_EQ(commentLabel->x(), comment->x());
    EXPECT_LE(commentLabel->geometry().bottom(), comment->y());

    // The list shows A and C with the data 0 and 2; the value 3 chose C.
    auto* list = as<QListWidget>(w, gdialogRole::listBox, 9 * 256);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(2, list->count());
    EXPECT_EQ(0, list->item(0)->data(Qt::UserRole).toInt());
    EXPECT_EQ(2, list->item(1)->data(Qt::UserRole).toInt());
    ASSERT_EQ(1, list->selectedItems().size());
    EXPECT_EQ(QString("C"), list->selectedItems().front()->text());
    auto* combo = as<QComboBox>(w, gdialogRole::comboBox, 10 * 256);
    ASSERT_NE(nullptr, combo);
    EXPECT_EQ(-1, combo->currentIndex());
    EXPECT_NE(nullptr, as<QRadioButton>(w, gdialogRole::radioButton, 8 * 256 + 3));
    EXPECT_EQ(nullptr, w->control(gdialogRole::radioButton, 8 * 256 + 4));

    // Appliquer waits for every field, choice and selection that must be made; Défaut does not.
    auto* apply = as<QPushButton>(w, gdialogRole::button, buttonId(1));
    auto* defaults = as<QPushButton>(w, gdialogRole::uncheckedButton, buttonId(2));
    auto* close = as<QPushButton>(w, gdialogRole::cancelButton, buttonId(0));
    ASSERT_TRUE(apply && defaults && close);
    EXPECT_TRUE(apply->isDefault());
    EXPECT_EQ(QString::fromUtf8("&Défaut"), defaults->text());
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(defaults->isEnabled());
    as<QLineEdit>(w, gdialogRole::realField, 2 * 256)->setText("9600");
    as<QLineEdit>(w, gdialogRole::integerField, 3 * 256)->setText("12");
    as<QLineEdit>(w, gdialogRole::passwordField, 4 * 256)->setText("secret");
    comment->setText("Ligne du quai nord");
    as<QCheckBox>(w, gdialogRole::checkBox, 6 * 256)->setChecked(true);
    EXPECT_FALSE(apply->isEnabled()) << "no parity chosen, no speed";
    as<QRadioButton>(w, gdialogRole::radioButton, 8 * 256 + 1)->setChecked(true);
    EXPECT_FALSE(apply->isEnabled()) << "no speed";
    combo->setCurrentIndex(1);
    EXPECT_TRUE(apply->isEnabled());
    as<QLineEdit>(w, gdialogRole::passwordField, 4 * 256)->clear();
    EXPECT_FALSE(apply->isEnabled());
    as<QLineEdit>(w, gdialogRole::passwordField, 4 * 256)->setText("secret");

    const std::filesystem::path picture = testOutputPath("morvik-runtime-dialog.png");
    EXPECT_TRUE(renderWidget(w).save(QString::fromStdString(picture.string())));
    std::printf("PNG: %s\n", picture.string().c_str());

    // The owner reads what the window holds when a button is pressed.
    d.buttonAnswer = 1;
    apply->click();
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(1, run.result.load());
    EXPECT_EQ(1, d.lastButton.load());
    EXPECT_EQ("9600", d.form.find(2 * 256)->value);
    EXPECT_EQ(1, d.form.find(8 * 256 + 1)->state);
    EXPECT_EQ(3, d.form.find(9 * 256)->state);
    EXPECT_EQ(2, d.form.find(10 * 256)->state);
    processEventsFor(10);
    EXPECT_TRUE(shownDialog::windows().empty()) << "the window went with the run";
}

TEST_F(runtimeDialogFixture, NumberFieldsTakeOnlyTheirCharactersAndBeepOnTheRest)
{
    localeConventions comma;
    comma.decimalSeparator = ",";
    setUserLocale(&comma);
    int beeps = 0;
    gqtLayer::watchBeeps([&] { ++beeps; });
    ownedDialog d;
    d.addItem(edit(sclDialogEdit::numberEdit, "Ré"
                                              "el:"));
    auto integerItem = edit(sclDialogEdit::integerEdit, "Entier:");
    integerItem->maximum = 42;
    d.addItem(std::move(integerItem));
    d.layOut(sclDialogMeasure());
    {
        shownDialog run(d);
        CScriptDialogWindow* w = run.window();
        ASSERT_NE(nullptr, w);
        QLineEdit* real = as<QLineEdit>(w, gdialogRole::realField, 0);
        QLineEdit* integer = as<QLineEdit>(w, gdialogRole::integerField, 256);
        ASSERT_TRUE(real && integer);
        QTest::keyClicks(real, "-1,5e3");
        EXPECT_EQ(QString("-1,5e3"), real->text());
        EXPECT_EQ(0, beeps);
        QTest::keyClicks(real, "x");
        EXPECT_EQ(QString("-1,5e3"), real->text());
        EXPECT_EQ(1, beeps);
        QTest::keyClicks(integer, "+12,5e");
        EXPECT_EQ(QString("+125"), integer->text());
        EXPECT_EQ(3, beeps);
        // The arrows count from the field's number within their range.
        integer->setText("41");
        QTest::keyClick(integer, Qt::Key_Up);
        EXPECT_EQ(QString("42"), integer->text());
        QTest::keyClick(integer, Qt::Key_Up);
        EXPECT_EQ(QString("42"), integer->text()) << "the top of the range";
    }
    gqtLayer::watchBeeps(nullptr);
    setUserLocale(nullptr);
}

// An owner that holds the window after a button: disabled under the wait cursor until the owner
// updates it from its own thread; the owner's close then ends the run with -1.
TEST_F(runtimeDialogFixture, AHeldWindowWaitsForItsOwnerAndTheOwnersCloseGivesMinusOne)
{
    ownedDialog d;
    d.addItem(std::make_unique<sclDialogCheckBox>(gstr("Confirmer")));
    d.buttonAnswer = gruntimeDialog::holdOpen;
    d.layOut(sclDialogMeasure());
    shownDialog run(d);
    CScriptDialogWindow* w = run.window();
    ASSERT_NE(nullptr, w);
    as<QPushButton>(w, gdialogRole::button, buttonId(1))->click();
    for (int i = 0; i < 400 && d.lastButton.load() != 1; ++i)
        processEventsFor(5);
    ASSERT_EQ(1, d.lastButton.load());
    processEventsFor(20);
    EXPECT_TRUE(w->waiting());
    EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(Qt::WaitCursor, w->cursor().shape());

    d.form.find(0)->state = 1; // the owner's new value, written while the window is held
    std::thread([&] { d.update(); }).join();
    for (int i = 0; i < 400 && w->waiting(); ++i)
        processEventsFor(5);
    EXPECT_FALSE(w->waiting());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_NE(Qt::WaitCursor, w->cursor().shape());
    EXPECT_TRUE(as<QCheckBox>(w, gdialogRole::checkBox, 0)->isChecked());

    std::thread([&] { d.close(); }).join();
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(-1, run.result.load());
    EXPECT_EQ(0, d.aborts.load());
}

TEST_F(runtimeDialogFixture, AWindowWhoseOwnerIsGoneClosesAtItsNextLook)
{
    ownedDialog d;
    d.addItem(std::make_unique<sclDialogText>(gstr("Attente")));
    d.layOut(sclDialogMeasure());
    shownDialog run(d);
    ASSERT_NE(nullptr, run.window());
    processEventsFor(20);
    // Looked at every 500 ms; nothing else ends it (the bound only keeps a broken window from
    // hanging the test).
    d.alive = false;
    ASSERT_TRUE(run.waitForEnd(30000));
    EXPECT_EQ(0, run.result.load());
    EXPECT_EQ(1, d.aborts.load());
}

// Shown on the user-interface thread, the dialog's wait handles the thread's events: a close
// that one of them asks for while the wait runs ends it with -1, and the window goes.
TEST_F(runtimeDialogFixture, AShowOnTheUserInterfaceThreadEndsOnACloseHandledInsideItsWait)
{
    ownedDialog d;
    d.addItem(std::make_unique<sclDialogText>(gstr("Sur le fil des fen\xeatres")));
    d.layOut(sclDialogMeasure());
    bool shownInside = false;
    QTimer::singleShot(20, [&] {
        shownInside = !shownDialog::windows().empty();
        d.close();
    });
    EXPECT_EQ(-1, d.show(nullptr));
    EXPECT_TRUE(shownInside);
    processEventsFor(10);
    EXPECT_TRUE(shownDialog::windows().empty());
}

// A double click in a list presses the first button, as long as that button may be pressed.
TEST_F(runtimeDialogFixture, ADoubleClickInAListPressesTheFirstButton)
{
    ownedDialog d;
    auto lines = std::make_unique<sclDialogList>();
    lines->lines.lines = {gstr("Nord"), gstr("Sud")};
    d.addItem(std::move(lines));
    d.addItem(edit(sclDialogEdit::stringEdit, "Nom:"));
    d.buttonAnswer = 7;
    d.layOut(sclDialogMeasure());
    shownDialog run(d);
    CScriptDialogWindow* w = run.window();
    ASSERT_NE(nullptr, w);
    auto* list = as<QListWidget>(w, gdialogRole::listBox, 0);
    ASSERT_NE(nullptr, list);
    const QPoint south = list->visualItemRect(list->item(1)).center();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, south);
    processEventsFor(20);
    EXPECT_EQ(-1, d.lastButton.load()) << "the name is still empty: OK may not be pressed";
    as<QLineEdit>(w, gdialogRole::textField, 256)->setText("Quai");
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, south);
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(1, d.lastButton.load());
    EXPECT_EQ(7, run.result.load());
    EXPECT_EQ(2, d.form.find(0)->state) << "Sud";
}

namespace {
// One item for the table below, with the user's act that fills it.
struct requiredRow {
    const char* name;
    std::function<std::unique_ptr<sclDialogItem>()> item;
    bool required;
    std::function<void(CScriptDialogWindow*)> fill;
};

std::unique_ptr<sclDialogItem> radioGroup(int32_t optional)
{
    auto group = std::make_unique<sclDialogRadioGroup>();
    group->optional = optional;
    group->addRadioButton(gstr("Pair"));
    group->addRadioButton(gstr("Impair"));
    return group;
}

std::unique_ptr<sclDialogItem> list(int32_t style)
{
    auto l = std::make_unique<sclDialogList>();
    l->style = style;
    l->lines.lines = {gstr("Nord"), gstr("Sud")};
    return l;
}

std::unique_ptr<sclDialogItem> menu(int32_t optional, std::vector<gstr> lines = {gstr("9600"), gstr("19200")})
{
    auto m = std::make_unique<sclDialogMenu>();
    m->optional = optional;
    m->lines.lines = std::move(lines);
    return m;
}

void typeInto(CScriptDialogWindow* w) { QTest::keyClicks(w->findChild<QLineEdit*>(), "7"); }
void clickFirstOption(CScriptDialogWindow* w) { w->findChildren<QRadioButton*>().at(0)->click(); }
void clickFirstLine(CScriptDialogWindow* w)
{
    auto* l = w->findChild<QListWidget*>();
    QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, l->visualItemRect(l->item(0)).center());
}
void chooseSecond(CScriptDialogWindow* w) { w->findChild<QComboBox*>()->setCurrentIndex(1); }
}

// Each kind of item that must be filled holds back the BUTTON buttons until the user fills it;
// BUTTON0 and the cancel button never wait, nor does any button for an item that may stay empty.
TEST_F(runtimeDialogFixture, RequiredItemsHoldBackTheCheckedButtonsOnly)
{
    const requiredRow rows[] = {
        {"number edit", [] { return edit(sclDialogEdit::numberEdit, "N:"); }, true, typeInto},
        {"integer edit", [] { return edit(sclDialogEdit::integerEdit, "N:"); }, true, typeInto},
        {"password edit", [] { return edit(sclDialogEdit::passwordEdit, "Mot:"); }, true, typeInto},
        {"string edit", [] { return edit(sclDialogEdit::stringEdit, "Nom:"); }, true, typeInto},
        {"string edit that may stay empty", [] { return edit(sclDialogEdit::optionalStringEdit, "Nom:"); }, false, typeInto},
        {"radio group", [] { return radioGroup(0); }, true, clickFirstOption},
        {"radio group that may stay without a choice", [] { return radioGroup(1); }, false, clickFirstOption},
        {"list", [] { return list(0); }, true, clickFirstLine},
        {"sorted list", [] { return list(sclDialogList::sorted); }, true, clickFirstLine},
        {"list that may stay without a selection", [] { return list(sclDialogList::optional); }, false, clickFirstLine},
        {"menu", [] { return menu(0); }, true, chooseSecond},
        {"menu that may stay without a selection", [] { return menu(1); }, false, chooseSecond},
    };
    for (const requiredRow& r : rows) {
        ownedDialog d;
        d.addItem(r.item());
        d.addButton(gstr("Appliquer"), gruntimeDialog::normalButton);
        d.addButton(gstr("Aide"), gruntimeDialog::uncheckedButton);
        d.addButton(gstr("Annuler"), gruntimeDialog::cancelButton);
        d.layOut(sclDialogMeasure());
        shownDialog run(d);
        CScriptDialogWindow* w = run.window();
        ASSERT_NE(nullptr, w) << r.name;
        auto* apply = as<QPushButton>(w, gdialogRole::button, buttonId(1));
        auto* help = as<QPushButton>(w, gdialogRole::uncheckedButton, buttonId(2));
        auto* cancel = as<QPushButton>(w, gdialogRole::cancelButton, buttonId(0));
        ASSERT_TRUE(apply && help && cancel) << r.name;
        EXPECT_EQ(!r.required, apply->isEnabled()) << r.name << ": at the start";
        EXPECT_TRUE(help->isEnabled() && cancel->isEnabled()) << r.name;
        r.fill(w);
        EXPECT_TRUE(apply->isEnabled()) << r.name << ": once filled";
        EXPECT_TRUE(help->isEnabled() && cancel->isEnabled()) << r.name;
    }
}

// A sorted list shows its lines in the user's collation: for a French operator "\u00c9t\u00e9"
// comes between "Eau" and "Zone".
TEST_F(runtimeDialogFixture, ASortedListShowsItsLinesInTheUsersCollation)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    ownedDialog d;
    auto l = std::make_unique<sclDialogList>();
    l->style = sclDialogList::sorted;
    l->lines.lines = {gstr("Zone"), gstr("\xC9t\xE9"), gstr("abc"), gstr("Eau")};
    d.addItem(std::move(l));
    d.addButton(gstr("Annuler"), gruntimeDialog::cancelButton);
    d.layOut(sclDialogMeasure());
    {
        shownDialog run(d);
        CScriptDialogWindow* w = run.window();
        ASSERT_NE(nullptr, w);
        auto* shown = w->findChild<QListWidget*>();
        ASSERT_NE(nullptr, shown);
        QStringList texts;
        for (int i = 0; i < shown->count(); ++i)
            texts << shown->item(i)->text();
        EXPECT_EQ(QStringList({"abc", "Eau", "\u00c9t\u00e9", "Zone"}), texts);
        EXPECT_EQ(1, shown->item(2)->data(Qt::UserRole).toInt()) << "each line keeps its number";
    }
    QLocale::setDefault(QLocale::system());
}

// A program's text of a quarter megabyte in a dialog: its text item and a list's line are
// measured and shown as a person reads them, so that the window lays out a page, not the whole.
TEST_F(runtimeDialogFixture, ALongTextIsLaidOutAndShownShortenedWithItsMark)
{
    std::string words;
    while (words.size() < (256u << 10))
        words += "mot ";
    ownedDialog d;
    d.addItem(std::make_unique<sclDialogText>(gstr(words.c_str())));
    auto lines = std::make_unique<sclDialogList>();
    lines->lines.lines = {gstr(words.c_str()), gstr("court")};
    d.addItem(std::move(lines));
    d.addButton(gstr("Fermer"), gruntimeDialog::cancelButton);
    d.layOut(sclDialogMeasure());
    EXPECT_LT(d.form.client.cy, 5000) << "laid out for what it shows";

    shownDialog run(d);
    CScriptDialogWindow* w = run.window();
    ASSERT_NE(nullptr, w);
    const QString shown = QString::fromStdString(words.substr(0, 4096)) + QString::fromUtf8(" … [texte coupé, 258048 octets]");
    int labels = 0;
    for (QLabel* label : w->findChildren<QLabel*>())
        if (label->text().startsWith("mot")) {
            ++labels;
            EXPECT_TRUE(shown == label->text()) << label->text().size() << " characters";
        }
    EXPECT_EQ(1, labels);
    auto* list = w->findChild<QListWidget*>();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(2, list->count());
    EXPECT_TRUE(shown == list->item(0)->text());
    EXPECT_EQ(QString("court"), list->item(1)->text());
}

// Only a dialog with a cancel button can be cancelled by the close box or Escape, with 0.
TEST_F(runtimeDialogFixture, TheCloseBoxCancelsOnlyADialogWithACancelButton)
{
    for (const bool withCancel : {true, false}) {
        ownedDialog d;
        d.addItem(std::make_unique<sclDialogText>(gstr("Arr\xeat de la pompe")));
        d.addButton(gstr("OK"), gruntimeDialog::normalButton);
        if (withCancel)
            d.addButton(gstr("Annuler"), gruntimeDialog::cancelButton);
        d.layOut(sclDialogMeasure());
        shownDialog run(d);
        CScriptDialogWindow* w = run.window();
        ASSERT_NE(nullptr, w);
        EXPECT_EQ(withCancel, w->closable());
        EXPECT_EQ(withCancel, w->windowFlags().testFlag(Qt::WindowCloseButtonHint)) << "the close box greyed out";
        QTest::keyClick(w, Qt::Key_Escape);
        processEventsFor(20);
        EXPECT_EQ(withCancel, w->finished()) << "Escape";
        if (!withCancel) {
            w->close();
            processEventsFor(20);
            EXPECT_FALSE(w->finished()) << "the close box";
            EXPECT_TRUE(w->isVisible());
            continue;
        }
        ASSERT_TRUE(run.waitForEnd());
        EXPECT_EQ(0, run.result.load());
        EXPECT_EQ(1, d.aborts.load());
    }
    // And the close box itself, on a dialog that has the cancel button.
    ownedDialog d;
    d.addItem(std::make_unique<sclDialogText>(gstr("Fermer ?")));
    d.layOut(sclDialogMeasure()); // OK and Annuler
    shownDialog run(d);
    CScriptDialogWindow* w = run.window();
    ASSERT_NE(nullptr, w);
    w->close();
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(0, run.result.load());
}

// A menu's dropped list is as wide as its widest entry, whatever the width of the box.
TEST_F(runtimeDialogFixture, AMenuDropsDownAsWideAsItsWidestEntry)
{
    const QString widest = QString::fromUtf8("Station de relevage du quai nord, pompe de secours n° 2");
    for (const int32_t optional : {1, 0}) {
        ownedDialog d;
        auto m = std::make_unique<sclDialogMenu>();
        m->optional = optional;
        m->label = gstr("Pompe:");
        // More entries than the list shows at once: it has a scroll bar.
        for (int i = 1; i <= 30; ++i)
            m->lines.lines.push_back(gstr(("P" + std::to_string(i)).c_str()));
        d.addItem(std::move(m));
        d.layOut(sclDialogMeasure());
        // Laid out for short entries; one grows longer than the box, as ADDMITEM may make it.
        d.form.find(0)->entries[1].text = utf8ToCp1252(widest.toStdString());
        shownDialog run(d);
        CScriptDialogWindow* w = run.window();
        ASSERT_NE(nullptr, w);
        auto* combo = w->findChild<QComboBox*>();
        ASSERT_NE(nullptr, combo);
        const int needed =
            QFontMetrics(w->font()).horizontalAdvance(widest) + w->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 5;
        ASSERT_LT(combo->width(), needed) << "the entry is wider than the box";
        combo->showPopup();
        processEventsFor(20);
        EXPECT_GE(combo->view()->window()->width(), needed) << (optional ? "MENU0" : "MENU");
        combo->hidePopup();
    }
}

// A subroutine that refuses the button keeps the dialog open, taking input again, with the
// focus on the item it names: a field with its text selected, a radio group's checked option.
TEST_F(runtimeDialogFixture, ARefusedButtonKeepsTheDialogOpenWithTheFocusOnTheFaultyItem)
{
    class refusingDialog : public ownedDialog {
    public:
        int32_t onButton(int32_t id) override
        {
            ownedDialog::onButton(id);
            focusItem = findItem(faulty);
            return 0;
        }
        int32_t faulty = 0;
    };
    for (const int32_t faulty : {1, 2}) {
        refusingDialog d;
        d.faulty = faulty;
        d.addItem(edit(sclDialogEdit::stringEdit, "Nom:"));
        d.addItem(edit(sclDialogEdit::numberEdit, "Seuil:"));
        d.addItem(radioGroup(0));
        d.layOut(sclDialogMeasure());
        d.form.find(256)->value = "12,5 kg";
        d.form.find(2 * 256 + 2)->state = 1;
        shownDialog run(d);
        CScriptDialogWindow* w = run.window();
        ASSERT_NE(nullptr, w);
        as<QLineEdit>(w, gdialogRole::textField, 0)->setFocus();
        as<QLineEdit>(w, gdialogRole::textField, 0)->setText("Quai");
        as<QPushButton>(w, gdialogRole::button, buttonId(1))->click();
        for (int i = 0; i < 400 && (d.lastButton.load() != 1 || w->waiting()); ++i)
            processEventsFor(5);
        ASSERT_FALSE(w->waiting()) << faulty;
        EXPECT_FALSE(w->finished());
        EXPECT_TRUE(w->isEnabled());
        if (faulty == 1) {
            auto* field = as<QLineEdit>(w, gdialogRole::realField, 256);
            EXPECT_EQ(field, w->focusWidget());
            EXPECT_EQ(field->text(), field->selectedText());
        } else {
            EXPECT_EQ(w->control(gdialogRole::radioButton, 2 * 256 + 2), w->focusWidget()) << "the checked option";
        }
    }
}

// Without a main window the dialog has no one to be answered by: it counts as cancelled.
TEST_F(runtimeDialogFixture, WithoutAMainWindowNothingShowsAndTheDialogGivesZero)
{
    setApplicationMainWindow(nullptr);
    ownedDialog d;
    d.addItem(std::make_unique<sclDialogText>(gstr("Personne")));
    d.layOut(sclDialogMeasure());
    EXPECT_EQ(0, d.show(nullptr));
    EXPECT_TRUE(shownDialog::windows().empty());
    EXPECT_EQ(-1, d.lastButton.load());
}

// A double click in a list of a dialog whose only button is the cancel button presses nothing.
TEST_F(runtimeDialogFixture, ADoubleClickPressesNothingWithoutAFirstButton)
{
    ownedDialog d;
    d.addItem(list(sclDialogList::optional));
    d.addButton(gstr("Fermer"), gruntimeDialog::cancelButton);
    d.layOut(sclDialogMeasure());
    shownDialog run(d);
    CScriptDialogWindow* w = run.window();
    ASSERT_NE(nullptr, w);
    auto* l = w->findChild<QListWidget*>();
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, l->visualItemRect(l->item(1)).center());
    processEventsFor(30);
    EXPECT_EQ(-1, d.lastButton.load());
    EXPECT_FALSE(w->finished());
    EXPECT_FALSE(w->waiting());
}

// A close that the owner asks while the window opens, before it hears that the window shows,
// still ends the run: the owner does not wait for a window that nobody will close.
TEST_F(runtimeDialogFixture, ACloseAskedWhileTheWindowOpensIsNotLost)
{
    struct closingPresenter : gqtDialogPresenter {
        bool open(const gdialogForm& form, gdialogSession& session) override
        {
            const bool shown = gqtDialogPresenter::open(form, session);
            dialog->close();
            return shown;
        }
        gruntimeDialog* dialog = nullptr;
    } closing;
    ownedDialog d;
    closing.dialog = &d;
    dialogPresenter::install(&closing);
    d.addItem(std::make_unique<sclDialogText>(gstr("Aussit\xf4t ferm\xe9")));
    d.layOut(sclDialogMeasure());
    {
        shownDialog run(d);
        EXPECT_TRUE(run.waitForEnd(3000));
        EXPECT_EQ(-1, run.result.load());
    }
    dialogPresenter::install(&presenter);
}
