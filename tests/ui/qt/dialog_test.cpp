/*
 * Runs template dialogs modally and checks their layout, keyboard answers, ownership and failure
 * cases, along with the rules for registering window classes. A hook is installed before doModal,
 * acts on the dialog once it is up, and the value doModal returns tells which command or call
 * ended it. The sample dialog registers its custom class in its constructor and attaches a window
 * object to that control during initialisation, so both are ready when the hook looks. Hook
 * objects are scoped to the run they serve.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "ui/qt/dialog.h"
#include "ui/qt/qtlayer.h"
#include "support/qt/modalRun.h"
#include "support/qt/uiharness.h"

namespace {
const char customClass[] = "MORVIK_DialogTestCustom";

// Control 300 names a window class, which must be registered before the dialog is created;
// sampleDialog sees to that.
const gdialogTemplate sample{
    9001,
    "Essai",
    200,
    100,
    {
        {gcontrolKind::staticText, 10, "&Nom :", 7, 7, 40, 8},
        {gcontrolKind::edit, 100, "abc", 50, 5, 100, 12, ctlTabStop},
        {gcontrolKind::custom, 300, "Plot", 7, 20, 60, 40, 0, customClass},
        {gcontrolKind::defaultPushButton, 1, "OK", 140, 80, 50, 14, ctlTabStop},
        {gcontrolKind::pushButton, 2, "Annuler", 80, 80, 50, 14, ctlTabStop},
        {gcontrolKind::pushButton, 200, "&Autre", 20, 80, 50, 14, ctlTabStop},
    },
};

// Nothing registers this class, so its control cannot be made.
const gdialogTemplate broken{9002, "Cassé", 100, 50, {{gcontrolKind::custom, 5, "", 0, 0, 10, 10, 0, "MORVIK_NoSuchClass"}}};

// Attached to a control that already exists. It notes the client size at that moment, to show that
// the control was placed beforehand, and paints itself red so a test can recognise its pixels.
class painted : public gwindow {
public:
    void PreSubclassWindow() override { sizeAtAttach = clientRect(); }
    void OnPaint(gdeviceContext& dc, const grect&) override { dc.fillSolidRect(clientRect(), rgbColour(255, 0, 0)); }
    grect sizeAtAttach;
};

class sampleDialog : public gdialog {
public:
    sampleDialog() : gdialog(sample)
    {
        gwindowClassInfo info;
        info.name = customClass;
        registerWindowClass(info);
        // Button 200 needs its own handler to end the dialog. Nothing here handles 1 and 2, which
        // gdialog answers itself.
        onCommand(200, [this] { endDialog(200); });
    }
    bool OnInitDialog() override
    {
        // The controls exist by the time this runs, so the control can be found by its id. The
        // result is kept for the hook to check.
        attached = custom.subclassDlgItem(300, *this);
        return true;
    }
    painted custom;
    bool attached = false;
};

// Sends the press straight to the widget and returns once it is handled. It does not move the
// focus.
void key(QWidget* w, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}
}

TEST(dialogs, ControlsAreFoundByIdAtTheirPlacesInDialogUnits)
{
    sampleDialog d;
    hookScope hook([](gdialog& dlg) {
        // The hook is given the dialog being run, which is d, so the cast holds.
        auto& s = static_cast<sampleDialog&>(dlg);
        EXPECT_TRUE(s.attached);
        EXPECT_EQ(gstr("abc"), dlg.itemText(100));
        EXPECT_EQ(gstr("Nom :"), dlg.itemText(10));
        // Templates give x, y, width and height, while a grect holds edges: 50 + 100 = 150 and 5 +
        // 12 = 17.
        grect place = gqtLayer::mapDialogRect({50, 5, 150, 17});
        QRect g = dlg.item(100)->geometry();
        EXPECT_EQ(QRect(place.left, place.top, place.width(), place.height()), g);
        grect custom = gqtLayer::mapDialogRect({7, 20, 67, 60});
        EXPECT_EQ(custom.width(), s.custom.sizeAtAttach.width());
        EXPECT_EQ(1u, dlg.defaultId());
        // The custom control paints through its window object.
        QImage img = renderWidget(dlg.qwidget());
        // Two pixels in from the corner, so rounding in the unit mapping cannot put the point
        // outside the control.
        EXPECT_EQ(rgbColour(255, 0, 0), pixelAt(img, custom.left + 2, custom.top + 2));
        dlg.setItemText(100, "xyz");
        EXPECT_EQ(gstr("xyz"), dlg.itemText(100));
        // The value passed here is what doModal returns below.
        dlg.endDialog(1);
    });
    EXPECT_EQ(1, d.doModal());
    EXPECT_FALSE(d.custom.exists()) << "the attached control goes with the dialog";
}

// A dialog made over no window is the main window's, as a desktop dialog is its application's:
// centred on it (not on the desktop) and kept above it.
TEST(dialogs, ADialogWithoutParentBelongsToTheMainWindowAndIsCentredOnIt)
{
    const gdialogTemplate centred{
        9003, "Centré", 100, 40, {{gcontrolKind::defaultPushButton, 1, "OK", 25, 20, 50, 14, ctlTabStop}}, dlgCentered};
    gwindowClassInfo info;
    info.name = "MORVIK_DialogTestMain";
    registerWindowClass(info);
    gwindow main;
    ASSERT_TRUE(main.create(info.name.c_str(), gstr("Console"), wsOverlappedWindow | wsVisible, {40, 30, 640, 430}, nullptr));
    // The main window exists already but has not been announced to the application, so this dialog
    // must not find it.
    gdialog alone(centred);
    {
        hookScope hook([](gdialog& d) {
            EXPECT_EQ(nullptr, d.qwidget()->parentWidget()) << "no main window: the desktop's";
            d.endDialog(1);
        });
        EXPECT_EQ(1, alone.doModal());
    }
    setApplicationMainWindow(&main);
    gdialog owned(centred);
    {
        hookScope hook([&main](gdialog& d) {
            EXPECT_EQ(main.qwidget(), d.qwidget()->parentWidget());
            const QRect over = main.qwidget()->frameGeometry();
            const QRect self(d.qwidget()->pos(), d.qwidget()->size());
            // Halving an odd difference can shift the centre by a pixel, so a distance of 1 is
            // accepted.
            EXPECT_LE(std::abs(over.center().x() - self.center().x()), 1);
            EXPECT_LE(std::abs(over.center().y() - self.center().y()), 1);
            d.endDialog(1);
        });
        EXPECT_EQ(1, owned.doModal());
    }
    // main is a local object, so the application must let go of it before it is destroyed.
    setApplicationMainWindow(nullptr);
    main.destroyWindow();
}

TEST(dialogs, EnterGivesTheDefaultOrFocusedButtonAndEscapeGivesTwo)
{
    // Each row holds a label for failures, what is done to the dialog, and the result expected
    // from doModal.
    struct {
        const char* what;
        std::function<void(gdialog&)> act;
        int64_t expected;
    } cases[] = {
        {"Enter in the edit", [](gdialog& d) { key(d.item(100), Qt::Key_Return); }, 1},
        {"Enter on another button", [](gdialog& d) { key(d.item(200), Qt::Key_Enter); }, 200},
        {"Escape", [](gdialog& d) { key(d.item(100), Qt::Key_Escape); }, 2},
        {"clicking a button", [](gdialog& d) { static_cast<QPushButton*>(d.item(2))->click(); }, 2},
        {"closing the window",
         [](gdialog& d) {
             // Closing gives the same 2 as Escape. The window must still exist here, because
             // doModal has yet to return.
             d.qwidget()->close();
             EXPECT_TRUE(d.exists()) << "closing ends the dialog through its command, it does not destroy it";
         },
         2},
    };
    for (auto& c : cases) {
        // A dialog ends with its row, so each row gets a new one.
        sampleDialog d;
        hookScope hook([&](gdialog& dlg) {
            // The key is sent without moving the focus, so the button has to be focused first for
            // Enter to mean it and not the default.
            if (c.expected == 200)
                dlg.item(200)->setFocus();
            c.act(dlg);
        });
        EXPECT_EQ(c.expected, d.doModal()) << c.what;
    }
}

TEST(dialogs, ADisabledDefaultButtonIgnoresEnter)
{
    sampleDialog d;
    hookScope hook([](gdialog& dlg) {
        dlg.enableItem(1, false);
        key(dlg.item(100), Qt::Key_Return);
        EXPECT_FALSE(dlg.ended());
        // Enter did nothing, so the dialog has to be ended by hand. 5 is no button's id, so the
        // result cannot come from one.
        dlg.endDialog(5);
    });
    EXPECT_EQ(5, d.doModal());
}

namespace {
const gdialogTemplate pageTemplate{9003, "", 60, 20, {{gcontrolKind::edit, 400, "", 0, 0, 60, 12, ctlTabStop}}, dlgChild};

// Makes a child page while its own controls are being set up, then puts the page's controls after
// field 100 in the tab order. The base class runs first, so the custom control is attached here
// too.
class pageOwner : public sampleDialog {
public:
    bool OnInitDialog() override
    {
        sampleDialog::OnInitDialog();
        made = page.createModeless();
        tabPageAfterItem(100, page);
        return true;
    }
    // Only the owner's address is passed at this point; the page's window is made later, in
    // OnInitDialog.
    gdialog page{pageTemplate, this};
    bool made = false;
};
}

TEST(dialogs, APageIsMadeHiddenInsideItsDialogAndHandsItsKeysOver)
{
    for (int keyCode : {Qt::Key_Return, Qt::Key_Escape}) {
        pageOwner d;
        hookScope hook([&](gdialog& dlg) {
            auto& owner = static_cast<pageOwner&>(dlg);
            ASSERT_TRUE(owner.made);
            QWidget* page = owner.page.qwidget();
            EXPECT_EQ(dlg.qwidget(), page->parentWidget());
            EXPECT_FALSE(page->isWindow());
            EXPECT_TRUE(page->isHidden()) << "made hidden, for its dialog to place";
            const grect size = gqtLayer::mapDialogRect({0, 0, 60, 20});
            EXPECT_EQ(QSize(size.width(), size.height()), page->size());
            // Edit 400 is the page's sole control, so it must directly follow field 100.
            EXPECT_EQ(owner.page.item(400), dlg.item(100)->nextInFocusChain()) << "the page's controls come next";
            owner.page.showWindow(swShow);
            key(owner.page.item(400), keyCode);
            // The page passes the key to its owner and does not end itself, even though the key
            // was pressed in its own field.
            EXPECT_FALSE(owner.page.ended());
        });
        // Enter reaches the owner's default button, 1, and Escape gives 2, as they do from the
        // owner's own fields.
        EXPECT_EQ(keyCode == Qt::Key_Return ? 1 : 2, d.doModal()) << "the dialog's OK or Annuler";
        EXPECT_FALSE(d.page.exists()) << "the page goes with its dialog";
    }
}

TEST(dialogs, AControlOfAnUnknownClassStopsTheDialog)
{
    gdialog d(broken);
    bool shown = false;
    hookScope hook([&](gdialog&) { shown = true; });
    // Creation fails before the dialog is up, so doModal returns -1 and the hook is never called.
    EXPECT_EQ(-1, d.doModal());
    EXPECT_FALSE(shown);
}

TEST(dialogs, DialogUnitsFollowTheDefaultFont)
{
    gsize base = gqtLayer::dialogBaseUnits();
    EXPECT_GT(base.cx, 3);
    EXPECT_GT(base.cy, 8);
    // Four horizontal units make one base width and eight vertical units one base height. With a
    // base of 7 by 15, the result would be {7, 15, 14, 30}.
    grect r = gqtLayer::mapDialogRect({4, 8, 8, 16});
    EXPECT_EQ((grect{base.cx, base.cy, 2 * base.cx, 2 * base.cy}), r);
}

TEST(windowClasses, RegisteringTwiceSaysSoAndABadNameThrows)
{
    gwindowClassInfo info;
    info.name = "MORVIK_Twice";
    EXPECT_TRUE(registerWindowClass(info));
    // A repeated name is an ordinary answer, not an error, which is what lets several dialogs or
    // frames register the same class.
    EXPECT_FALSE(registerWindowClass(info));
    info.name = "";
    EXPECT_THROW(registerWindowClass(info), gresourceException);
    // An overlong name is refused in the same way as an empty one.
    info.name = std::string(300, 'x');
    EXPECT_THROW(registerWindowClass(info), gresourceException);
    gwindow w;
    // Creating a window of an unregistered class reports false and does not throw, unlike
    // registering a bad name.
    EXPECT_FALSE(w.create("MORVIK_NotRegistered", "", 0, {0, 0, 10, 10}, nullptr));
}
