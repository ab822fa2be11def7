/*
 * Drives the modal dialog that shows a station screen outside the main window's documents,
 * checking its layout, painting, key forwarding, commands and closing. A station is built as text
 * and opened for each test; the fixture's show then runs a screen's dialogs through a modal hook
 * that hands each one to the test's lambda and notes its result and next screen. Checks on a live
 * dialog therefore sit inside the lambda, and checks on how it ended come after show returns.
 * Registers, screens and the security level are global state, which TearDown puts back for the
 * next test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/gstationPath.h"
#include "base/gsyncObjects.h"
#include "base/plog.h"
#include "definition/gsignOnState.h"
#include "platform/registry.h"
#include "platform/textcodec.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterTable.h"
#include "screens/gblinkThread.h"
#include "screens/gdrawContext.h"
#include "screens/gscreen.h"
#include "screens/gscreenAlarmLists.h"
#include "screens/gscreenTable.h"
#include "screens/gscreenWindows.h"
#include "screens/gwindowDefinition.h"
#include "station/gstationSequence.h"
#include "support/openStationText.h"
#include "support/qt/paintCounter.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/scriptedAnswers.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "ui/controls/forwardingButton.h"
#include "ui/qt/dialog.h"
#include "ui/qt/painter.h"
#include "ui/qt/qtlayer.h"
#include "ui/qt/screens.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/screenDialog.h"
#include "ui/windows/screenDoc.h"

namespace {
constexpr gcolour blue = rgbColour(0, 0, 255);
constexpr gcolour green = rgbColour(0, 255, 0);
// Function keys have consecutive virtual key codes, so F2 is one past F1 and F4 three past; the
// later tests reach F6 and F10 the same way with plus 5 and plus 9.
constexpr uint32_t vkF2 = vkF1 + 1;
constexpr uint32_t vkF4 = vkF1 + 3;

// Bounds are the two corners in the screen's coordinates, both inclusive: "10,10,29,29" covers 20
// x 20 pixels. The off, on and error states each have their own fill, so a change of state, or a
// blink, changes pixels that an image comparison can find.
const std::string ellipseOn(const std::string& reg, const std::string& bounds)
{
    return "    BISTATE_IND ELLIPSE\n        BOUNDS " + bounds + "\n        REGISTER " + reg +
           "\n        OFF_STATE\n            LINE_STYLE SOLID, 1, 00-00-00\n            FILL_STYLE COLOR, 00-C0-00\n"
           "        END\n        ON_STATE\n            LINE_STYLE SOLID, 1, 00-00-00\n"
           "            FILL_STYLE COLOR, FF-00-00\n        END\n        ERROR_STATE\n"
           "            LINE_STYLE SOLID, 1, 00-00-00\n            FILL_STYLE COLOR, 80-80-80\n        END\n    END\n";
}

// The index ties everything together: entry i is drawn from register COURBE i, and sits in column
// i % 4 of row i / 4. The order here must therefore stay in step with the loops that build the
// screen and those that look for the graphs in its picture.
const char* const graphTypes[] = {"LINE",  "FILLED LINE", "LINE MARKERS", "FILLED LINE MARKERS",
                                  "VLINE", "BARS",        "MARKERS",      "HLINE"};

// A screen without a menu entry holding a graph of each type in a sunken panel, under a
// separating line and beside an alarm register's ellipse; each graph's register has its values.
std::string graphScreen()
{
    std::string s;
    // Six elements match the six calibrated values that the graph test stores in each of these
    // registers.
    for (int i = 0; i < 8; ++i)
        s += "ANALOG_REG COURBE" + std::to_string(i) + "\n    LEVEL NONE\n    ELEMENTS 6\nEND\n";
    s += "SCREEN COURBES\n    TITLE \"Courbes de la station\"\n    BOUNDS 0,0,559,279\n    IN_MENU NO\n";
    // This ellipse is the screen's only alarm indicator, as the COURBE registers have level NONE.
    // It is what gives the dialog its acknowledge button, and what blinks in the drawing test.
    s += ellipseOn("ALARME", "10,10,29,29");
    s += "    TEXT\n        BOUNDS 40,12,549,29\n        TEXT \"Historique des mesures (un graphe par type)\"\n"
         "        STYLE SANS SERIF, BOLD, 10, LEFT, 00-00-00\n    END\n";
    s += "    3D_RECT\n        BOUNDS 10,36,549,37\n        TYPE HLINE\n    END\n";
    for (int i = 0; i < 8; ++i) {
        // Cells are 137 pixels apart across and 118 down. For i = 5 the column is 1 and the row 1,
        // so x = 147 and y = 163. The last cell, i = 7, starts at 421,163 and its panel ends at
        // 550,270, inside the screen's 559,279.
        const int x = 10 + 137 * (i % 4), y = 45 + 118 * (i / 4);
        auto at = [](int a, int b, int c, int d) {
            return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d);
        };
        s += "    TEXT\n        BOUNDS " + at(x, y, x + 129, y + 14) + "\n        TEXT \"" + graphTypes[i] +
             "\"\n        STYLE SANS SERIF, NORMAL, 8, CENTER, 00-00-00\n    END\n";
        s += "    3D_RECT\n        BOUNDS " + at(x, y + 17, x + 129, y + 107) + "\n        TYPE SUNKEN3\n    END\n";
        const std::string type = graphTypes[i];
        // The graph lies 6 pixels inside its panel on every side: the panel spans x to x + 129 and
        // y + 17 to y + 107, the graph x + 6 to x + 123 and y + 23 to y + 101. The graph test
        // repeats these offsets to find each one in the picture. The register's range is 0 to 100.
        s += "    GRAPH\n        BOUNDS " + at(x + 6, y + 23, x + 123, y + 101) + "\n        REGISTER COURBE" +
             std::to_string(i) + ", 0, 100\n        TYPE " + type + "\n";
        // An exact comparison, so only the pure MARKERS type goes without a line; LINE MARKERS and
        // FILLED LINE MARKERS still get one. The graph test looks for this line's colour,
        // 00-00-C0.
        if (type != "MARKERS")
            s += "        LINE_STYLE SOLID, 2, 00-00-C0\n";
        if (type == "FILLED LINE" || type == "FILLED LINE MARKERS" || type == "BARS")
            s += "        FILL_STYLE COLOR, 80-C0-FF\n";
        // A search within the name, unlike the comparison for the line style: it matches MARKERS,
        // LINE MARKERS and FILLED LINE MARKERS.
        if (type.find("MARKERS") != std::string::npos)
            s += "        IMAGE Point\n";
        s += "    END\n";
    }
    return s + "END\n";
}

// Screens without a menu entry: one wide and blue without alarm indicators (its ellipse shows a
// status register), one narrow and green
// with an alarm register's ellipse, one more with an alarm register; a screen of the menu that a
// control of DETAIL shows.
std::string station()
{
    // The bounds are chosen for the tests. DETAIL starts at 100,50 rather than at zero, so a
    // mix-up of screen coordinates with client ones shows. ETROIT is only 20 x 10 pixels, narrower
    // than the two buttons, so they set its dialog's width. MARCHE has level STATUS, so its
    // ellipse on DETAIL does not count as an alarm indicator.
    return "BISTATE_REG ALARME\n    TITLE \"Alarme\"\n    LEVEL ALARM\n    MASK YES\nEND\n"
           "BISTATE_REG MARCHE\n    LEVEL STATUS\nEND\n"
           "BISTATE_REG AUTRE_ALARME\n    LEVEL ALARM\nEND\n"
           "SCREEN VUE\n    BOUNDS 0,0,99,49\nEND\n"
           "SCREEN DETAIL\n    TITLE \"Détail de la pompe\"\n    BOUNDS 100,50,299,149\n"
           "    BACKGROUND 00-00-FF\n    IN_MENU NO\n"
           "    CONTROL SCREEN\n        BOUNDS 120,60,179,79\n        CAPTION \"Vue\"\n        SCREEN VUE\n    END\n" +
           ellipseOn("MARCHE", "110,120,129,139") +
           "END\n"
           "SCREEN ETROIT\n    BOUNDS 0,0,19,9\n    BACKGROUND 00-FF-00\n    IN_MENU NO\n" +
           ellipseOn("ALARME", "0,0,9,9") +
           "END\n"
           "SCREEN AUTRE\n    TITLE \"Autre écran en alarme\"\n    BOUNDS 0,0,239,79\n    IN_MENU NO\n" +
           ellipseOn("AUTRE_ALARME", "10,10,49,49") +
           "    TEXT\n        BOUNDS 60,20,229,39\n        TEXT \"Défaut du réservoir élevé\"\n"
           "        STYLE SANS SERIF, BOLD, 10, LEFT, 00-00-00\n    END\nEND\n" +
           graphScreen();
}

// A main frame and the station opened through the real sequence; each screen dialog that
// opens is handed to the test's act, and ended with Cancel when act leaves it open.
struct screenDialogFixture : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        // The override comes before the frame exists, so that the frame is created and placed on
        // the one 1280 x 1024 screen described below and not on the monitors of the machine
        // running the test.
        setScreensOverride(&screens);
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->LoadFrame());
        frame->restorePlacement();
        // The station opens after the frame is loaded, as its screens need a main window. A failed
        // assertion here skips the test's body, but TearDown still runs, so it has to cope with a
        // half-made setup.
        ASSERT_TRUE(openStationText(journal, station()));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        gdialog::setModalHook(nullptr);
        // Alarms are taken off while the screens still exist, before the station closes. The
        // lookup may find nothing, since one test closes the station itself, hence the check.
        for (const char* name : {"DETAIL", "ETROIT", "AUTRE"})
            if (gscreen* s = screenTable.findElement(gstr(name)))
                s->setAlarm(0);
        closeStation();
        frame.reset();
        QCoreApplication::processEvents();
        plog::setDisplay(nullptr);
        // The override points at a member of this fixture, so it has to go before the fixture is
        // destroyed.
        setScreensOverride(nullptr);
        // The security level is global: a test that signed on as administrator would otherwise
        // pass that level on to the next one.
        localSecurityLevels().userLevel = userLevelNone;
        gstationPath::set(gstr());
        registryClose();
    }
    gscreen& screenNamed(const char* name)
    {
        gscreen* s = screenTable.findElement(gstr(name));
        EXPECT_NE(nullptr, s);
        return *s;
    }
    // Shows the screen as gscreen::show does; the dialogs that opened, in order.
    std::vector<CScreenDialog*> show(gscreen& screen, const std::function<void(CScreenDialog&)>& act)
    {
        std::vector<CScreenDialog*> seen;
        int depth = 0;
        // The hook stands in for the modal loop and is called once per dialog, also for those that
        // follow one another within a single screen.show(). A fatal assertion inside act returns
        // from act alone; the lines after it here still run, so the result is noted all the same.
        gdialog::setModalHook([&](gdialog& d) {
            auto* dialog = dynamic_cast<CScreenDialog*>(&d);
            // Any other dialog is ended at once with 2, the standard Cancel id, and is left out of
            // the dialogs seen and of the results.
            if (!dialog)
                return d.endDialog(2);
            // The depth is back at 0 once a dialog's act has returned, so a following dialog finds
            // 0 again; only one opened from inside another's act would find 1.
            EXPECT_EQ(0, depth++) << "screen dialogs never nest";
            seen.push_back(dialog);
            // Pending events are handled first, so that act meets a dialog that has been shown and
            // laid out.
            QCoreApplication::processEvents();
            if (act)
                act(*dialog);
            // Read after act and while the dialog still exists. Both lists belong to the fixture
            // and grow across calls of show, so a test that calls it twice clears results in
            // between.
            results.push_back(dialog->ended() ? dialog->result() : -1);
            nexts.push_back(dialog->ended() ? dialog->nextScreen() : nullptr);
            --depth;
        });
        screen.show();
        // The hook refers to locals of this call by reference and must not outlive it.
        gdialog::setModalHook(nullptr);
        return seen;
    }
    // Sends a key as a button of the dialog passes it on. The answer is 1 when the dialog took the
    // key and 0 when it left it alone.
    static int64_t forward(CScreenDialog& d, uint32_t key, int64_t message = forwardedKeyDown)
    {
        return d.sendMessage(msgForwardedKey, key, message);
    }

    isolatedEnvironment env;
    testJournal journal;
    scriptedAnswers answers;
    // Declared before the frame, so it is destroyed after it.
    std::vector<gscreenInfo> screens{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    std::unique_ptr<CMainFrame> frame;
    std::vector<int64_t> results; // -1: left open by act
    std::vector<gscreen*> nexts;
};
}

TEST_F(screenDialogFixture, AScreenWithoutAlarmIndicatorsGetsOkAloneCentredAndTheScreensBackground)
{
    gscreen& detail = screenNamed("DETAIL");
    show(detail, [&](CScreenDialog& d) {
        EXPECT_EQ("Détail de la pompe", cp1252ToUtf8(d.windowText().c_str()));
        EXPECT_FALSE(d.hasAcknowledgeButton());
        EXPECT_TRUE(d.acknowledgePlace().isEmpty());
        const grect client = d.clientRect();
        // Converts dialog units to pixels, which depend on the font. The one rectangle carries
        // several measures: left is the margin of 7 units, right the least button width of 50
        // units and bottom the button height of 14 units.
        const grect units = d.mapDialogRect({7, 7, 50, 14});
        EXPECT_EQ(units.left, d.marginX());
        // The bounds are inclusive, so 100 to 299 makes a screen 200 pixels wide, with a margin on
        // each side.
        EXPECT_EQ(2 * d.marginX() + 200, client.width());
        const grect ok = d.okPlace();
        EXPECT_GE(ok.width(), units.right);
        // When the space left over is odd, the two sides differ by one pixel.
        EXPECT_LE(std::abs(ok.left - (client.width() - ok.right)), 1) << "centred";
        EXPECT_EQ(client.height() - d.marginY(), ok.bottom);
        EXPECT_EQ(&d, detail.window.window);
        EXPECT_EQ(frame->mdiClient()->qwidget()->mapToGlobal(QPoint(0, 0)), d.qwidget()->pos())
            << "where the main window's document area begins, under its menu and tool bar; not centred";
        EXPECT_GT(d.qwidget()->pos().y(), frame->clientWidget()->mapToGlobal(QPoint(0, 0)).y());

        // Disabled whatever the user; F4 is still taken and goes to the screen.
        localSecurityLevels().userLevel = userLevelAdministrator;
        // The alarm is set so that the command's being disabled can only come from the screen
        // having no alarm indicators, and neither from a missing alarm nor from the level.
        detail.setAlarm(1);
        EXPECT_FALSE(d.queryCommand(idAcknowledgeAlarms).enabled);
        EXPECT_EQ(1, forward(d, vkF4));
        EXPECT_FALSE(d.ended());

        // The screen's background all round, under the screen and beyond it.
        savePicture(d, "screenDialog-detail.png");
        const QImage image = renderWindow(d);
        EXPECT_EQ(blue, pixelAt(image, 1, 1));
        EXPECT_EQ(blue, pixelAt(image, client.width() - 2, client.height() - 2));
        // This is 250,100 in the screen's own coordinates, where no indicator lies, so the
        // background must show. The next point is 130,65, inside the control's 120,60 to 179,79.
        EXPECT_EQ(blue, pixelAt(image, d.marginX() + 150, d.marginY() + 50));
        EXPECT_NE(blue, pixelAt(image, d.marginX() + 30, d.marginY() + 15)) << "the control's button";
    });
    EXPECT_EQ(nullptr, detail.window.window) << "detached when it ends";
    // The -1 shows that nothing in the test, F4 included, ended the dialog.
    EXPECT_EQ(std::vector<int64_t>{-1}, results);
}

TEST_F(screenDialogFixture, ANarrowScreenWithAlarmIndicatorsGetsTheRightAlignedPairAtTheLeftMargin)
{
    gscreen& narrow = screenNamed("ETROIT");
    show(narrow, [&](CScreenDialog& d) {
        EXPECT_TRUE(d.hasAcknowledgeButton());
        const grect client = d.clientRect();
        const grect units = d.mapDialogRect({7, 7, 50, 14});
        // Again two measures in one: right is the gap of 5 units between the buttons, bottom the
        // gap of 3 units between the screen and the buttons.
        const grect spacing = d.mapDialogRect({5, 0, 5, 3});
        const grect ok = d.okPlace(), ack = d.acknowledgePlace();
        EXPECT_GE(ok.width(), units.right);
        EXPECT_EQ(ok.width(), ack.width());
        EXPECT_EQ(ok.right + spacing.right, ack.left) << "«Ok» first";
        EXPECT_EQ(client.width() - d.marginX(), ack.right);
        EXPECT_EQ(d.marginX(), ok.left) << "the buttons set the width";
        EXPECT_EQ(ok.top, ack.top);
        // From top to bottom: margin, the screen's 10 pixels, the 3-unit gap, the 14-unit buttons,
        // margin.
        EXPECT_EQ(2 * d.marginY() + units.bottom + spacing.bottom + 10, client.height());

        // Acquitter follows the screen's alarm; without the level, pressing it or F4 says so.
        narrow.setAlarm(1);
        EXPECT_TRUE(d.acknowledgeEnabled()) << "nobody signed on: shown, to say what it needs";
        const gcommandUi refused = d.queryCommand(idAcknowledgeAlarms);
        EXPECT_TRUE(refused.enabled);
        EXPECT_EQ("«\u00a0Acquitter alarmes\u00a0» demande le niveau «\u00a0Opérateur\u00a0» et personne n'est entré.",
                  cp1252ToUtf8(refused.refusal.c_str()));
        // The answer has to be in the script before the key is sent, because the message box opens
        // and is answered inside that call.
        answers.answer(messageAnswer::no);
        EXPECT_EQ(1, forward(d, vkF4));
        ASSERT_EQ(1u, answers.questions().size()) << "F4 is told why";
        // Found at position 0: the question begins with the very refusal that the command query
        // gives, and may go on after it.
        EXPECT_EQ(0u, cp1252ToUtf8(answers.questions()[0].text).find(cp1252ToUtf8(refused.refusal.c_str())));
        localSecurityLevels().userLevel = userLevelAdministrator;
        EXPECT_TRUE(d.acknowledgeEnabled());
        EXPECT_TRUE(d.queryCommand(idAcknowledgeAlarms).enabled);
        EXPECT_TRUE(d.queryCommand(idAcknowledgeAlarms).refusal.isNull());

        savePicture(d, "screenDialog-narrow.png");
        const QImage image = renderWindow(d);
        // The screen at the left margin (its ellipse), green beyond it and round the buttons.
        EXPECT_NE(green, pixelAt(image, d.marginX() + 5, d.marginY() + 5));
        // Still within the 20-pixel-wide screen but past its ellipse, which ends at 9; the point
        // after it lies beyond the screen, in the room that the buttons' width adds.
        EXPECT_EQ(green, pixelAt(image, d.marginX() + 15, d.marginY() + 5));
        EXPECT_EQ(green, pixelAt(image, client.width() - 2, d.marginY() + 5));
        EXPECT_EQ(green, pixelAt(image, client.width() - 2, client.height() - 2));
        EXPECT_EQ(green, pixelAt(image, 1, 1));
    });
}

TEST_F(screenDialogFixture, AScreenOfGraphsAndFramesInItsDialogAsAnOperatorSeesIt)
{
    for (int i = 0; i < 8; ++i) {
        gregister& reg = *gregisterTable.findElement(gstr(("COURBE" + std::to_string(i)).c_str()));
        gregisterAnalogSupplement& a = *reg.getAnalogSupplement();
        {
            // The values and their statuses change together under the register's lock, so that a
            // reader never meets lists of different lengths. The lock is let go before the dialog
            // opens and draws.
            gmutexLock lock(a.mutex);
            a.calibrated = {20, 45, 70, 90, 60, 30};
            a.statuses.assign(a.calibrated.size(), 0);
        }
        reg.error = 0;
    }
    show(screenNamed("COURBES"), [&](CScreenDialog& d) {
        EXPECT_TRUE(d.hasAcknowledgeButton());
        EXPECT_EQ(2 * d.marginX() + 560, d.clientRect().width());
        savePicture(d, "screenDialog-graphs.png");
        const QImage image = renderWindow(d);
        // Each graph drew in its panel: its line's blue lies inside it (MARKERS has pictures only).
        for (int i = 0; i < 8; ++i) {
            // The same grid as in graphScreen, moved by the margins, since the screen's corner is
            // at 0,0. The rectangle's right and bottom are exclusive here, hence 124 and 102 for
            // the station text's inclusive 123 and 101.
            const int x = d.marginX() + 10 + 137 * (i % 4), y = d.marginY() + 45 + 118 * (i / 4);
            const grect inside{x + 6, y + 23, x + 124, y + 102};
            if (std::string(graphTypes[i]) == "MARKERS")
                EXPECT_GT(countOtherThan(image, inside, rgbColour(255, 255, 255)), 0);
            else
                EXPECT_GT(countColour(image, inside, rgbColour(0, 0, 0xC0)), 0) << graphTypes[i];
        }
    });
}

TEST_F(screenDialogFixture, PostedAreasRedrawOnlyThemselvesAndTheCloseMessageEndsTheDialog)
{
    gscreen& detail = screenNamed("DETAIL");
    show(detail, [&](CScreenDialog& d) {
        // The model changes behind the dialog's back: only what is posted shows it.
        detail.background.green = 255;
        // The background was 00-00-FF, so raising green and clearing blue turns it pure green.
        // Every green pixel counted below thus comes from an area redrawn after this change.
        detail.background.blue = 0;
        auto post = [&](std::vector<grectangle> areas) {
            EXPECT_TRUE(
                postWindowMessage(d.handle(), msgRedrawAreas, 0, 0, std::make_unique<gchangedAreasPayload>(std::move(areas))));
            // Past the end of the frame that drew areas last.
            processEventsFor(40);
            return renderWindow(d);
        };
        const grect all{0, 0, d.clientRect().width(), d.clientRect().height()};
        // A null rectangle asks for nothing: no green appears although the model has already
        // changed. It also shows that taking the picture does not itself redraw the screen.
        QImage image = post({grectangle::null});
        EXPECT_EQ(0, countColour(image, all, green));
        // Relative to the screen's corner, inclusive: 10 x 10 pixels at the margins plus 150, 80.
        image = post({{150, 80, 159, 89}, grectangle::null});
        EXPECT_EQ(100, countColour(image, all, green));
        // The whole client area and this rectangle both count 100, so all the green lies within
        // it.
        EXPECT_EQ(100, countColour(image, {d.marginX() + 150, d.marginY() + 80, d.marginX() + 160, d.marginY() + 90}, green));
        // Near the 32-bit limits: kept to the client area, no overflow.
        image = post({{INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN, INT32_MIN + 3, -1000}});
        EXPECT_EQ(100, countColour(image, all, green));

        EXPECT_EQ(1, d.sendMessage(msgCloseScreenView));
        EXPECT_TRUE(d.ended());
        EXPECT_EQ(nullptr, detail.window.window);
    });
    // The close message ends the dialog with 1, the same result as Ok, and with no next screen, so
    // no other dialog follows.
    EXPECT_EQ(std::vector<int64_t>{1}, results);
    EXPECT_EQ(nullptr, nexts[0]);
}

// The dialog shows what its client area drawn at once into an image of its own gives, pixel for
// pixel, however its areas came: whole, blink phases and posted areas faster than frames (drawn
// once a frame), areas redrawn one by one at odd places and sizes.
TEST_F(screenDialogFixture, TheDialogShowsItsScreenDrawnAtOnceAndDrawsBlinksAndPostedAreasOnceAFrame)
{
    // The test gives the blink phases itself.
    stopBlinkThread();
    gscreen& graphs = screenNamed("COURBES");
    show(graphs, [&](CScreenDialog& d) {
        const int32_t width = d.clientRect().width(), above = d.okPlace().top;
        // The screen is 280 pixels high, so the strip compared, which ends at the top of the
        // buttons, holds all of it.
        ASSERT_GT(above, d.marginY() + 280);
        // The reference picture: the indicators drawn in one pass on a plain button-face ground,
        // bypassing the dialog. The origin is shifted so that the screen's corner falls at the
        // margins, as in the dialog. It reads the current state at each call, so it must be taken
        // in the same blink phase as the picture it is compared with.
        auto drawnAtOnce = [&] {
            gimageContext image(width, above, paletteColour(d.qwidget()->palette(), gsystemColour::buttonFace));
            image.dc().setViewportOrigin(d.marginX() - graphs.bounds.x1, d.marginY() - graphs.bounds.y1);
            {
                gdrawContext context(image.dc());
                graphs.drawIndicators(context);
            }
            return image.image().convertToFormat(QImage::Format_RGB32);
        };
        // Above the buttons: what the surface holds.
        auto shown = [&] { return renderWindow(d).copy(0, 0, width, above).convertToFormat(QImage::Format_RGB32); };
        EXPECT_EQ(0, countDifferences(drawnAtOnce(), shown())) << "as it opened";

        // In alarm and not acknowledged: the ellipse blinks.
        gregisterTable.findElement(gstr("ALARME"))->getBistateSupplement()->setState(1, 0, 1);
        processEventsFor(40);
        // Counting starts after the wait above, so the paint for the change of state is not
        // included.
        paintCounter paints(d.qwidget());
        QElapsedTimer clock;
        clock.start();
        // An even number of phases: the phase ends where it began, which later cases expect.
        for (int i = 0; i < 60; ++i) {
            blinkStep();
            // The areas step 27 pixels to the right but reach 30, so neighbours overlap, and they
            // start again after 20 steps: the 60 steps sweep x from 0 to 543 three times.
            const int32_t x = (i % 20) * 27;
            ASSERT_TRUE(postWindowMessage(d.handle(), msgRedrawAreas, 0, 0,
                                          std::make_unique<gchangedAreasPayload>(std::vector<grectangle>{{x, 40, x + 30, 130}})));
            QCoreApplication::processEvents();
        }
        processEventsFor(40);
        // Counted at 16 ms a frame, rounded up. If the loop and the wait took 100 ms, that gives 7
        // frames and at most 9 paints, against 60 blink phases and 60 posted areas. The limit
        // grows with the time measured, so a slow machine does not fail the test.
        const qint64 frames = clock.elapsed() / 16 + 1;
        EXPECT_LE(paints.paints, frames + 2) << "at most a paint a frame, in " << clock.elapsed() << " ms";
        EXPECT_GT(paints.paints, 0);
        const QImage blinked = shown();
        savePicture(d, "screenDialog-blinked.png");
        EXPECT_EQ(0, countDifferences(drawnAtOnce(), blinked)) << "after the blinks and the posted areas";

        // Chosen for the edges: odd offsets, a single pixel, a single row across the full width,
        // an area at the screen's far corner and one that begins at negative coordinates. Each
        // redraw must leave exactly what a full drawing gives, so nothing may be shifted, or drawn
        // twice over itself.
        const grect areas[] = {{3, 2, 16, 9},       {40, 17, 77, 61},     {150, 30, 151, 31}, {0, 0, width, 1},
                               {100, 60, 260, 150}, {560, 270, 700, 400}, {-20, -20, 13, 11}, {125, 205, 333, 222}};
        for (const grect& area : areas)
            d.redraw(&area);
        EXPECT_EQ(0, countDifferences(drawnAtOnce(), shown())) << "after redrawing areas one by one";
    });
    // The register goes back to rest only after the dialog has ended, so the comparisons above all
    // see the blinking state.
    gregisterTable.findElement(gstr("ALARME"))->getBistateSupplement()->setState(0, 0, 1);
}

TEST_F(screenDialogFixture, F2HandsBackTheNextScreenInAlarmAndTheDialogsFollowOneAnother)
{
    gscreen& detail = screenNamed("DETAIL");
    gscreen& other = screenNamed("AUTRE");
    detail.setAlarm(1);
    // Only its own screen in alarm: F2 turns the rotation and the dialog stays.
    const std::vector<CScreenDialog*> alone = show(detail, [&](CScreenDialog& d) {
        EXPECT_TRUE(d.queryCommand(idNextAlarm).enabled);
        EXPECT_EQ(1, forward(d, vkF2));
        EXPECT_FALSE(d.ended());
        EXPECT_EQ(nullptr, d.nextScreen());
        EXPECT_EQ(&detail, currentAlarmScreen.load()) << "the rotation went round to it again";
    });
    EXPECT_EQ(1u, alone.size());

    other.setAlarm(1);
    // Drops the -1 left by the first show.
    results.clear();
    std::vector<gscreen*> shown;
    show(detail, [&](CScreenDialog& d) {
        // Act is the same for both dialogs, so it tells them apart by which screen has this dialog
        // attached.
        gscreen* s = detail.window.window == &d ? &detail : &other;
        shown.push_back(s);
        if (s == &detail) {
            // The rotation's current screen may be this one: F2 until the other comes.
            for (int i = 0; i < 3 && !d.ended(); ++i)
                forward(d, vkF2);
            EXPECT_TRUE(d.ended());
            EXPECT_EQ(&other, d.nextScreen());
        } else {
            savePicture(d, "screenDialog-autre.png");
            EXPECT_TRUE(d.hasAcknowledgeButton());
            // Ends the second dialog without a next screen, which is what stops the chain.
            d.runCommand(idScreenDialogOk);
        }
    });
    EXPECT_EQ((std::vector<gscreen*>{&detail, &other}), shown);
    // Handing over by F2 ends the dialog with 1, just as Ok does; only nextScreen tells the two
    // apart.
    EXPECT_EQ((std::vector<int64_t>{1, 1}), results);
    EXPECT_EQ(nullptr, other.window.window);
}

TEST_F(screenDialogFixture, EnterRunsTheFocusedScreenControlAndOtherwiseEndsThroughOk)
{
    gscreen& detail = screenNamed("DETAIL");
    gscreen& target = screenNamed("VUE");
    show(detail, [&](CScreenDialog& d) {
        gwindowDefinition& control = *detail.controls.front();
        gwindow* button = windowFromHandle(control.button.load());
        ASSERT_NE(nullptr, button);
        // Qt gives the keyboard focus only within an active window, so the dialog is activated,
        // and the events handled, before the button asks for the focus.
        d.qwidget()->activateWindow();
        QCoreApplication::processEvents();
        button->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(&control, d.defaultControl()) << "the focused control made itself the default";
        EXPECT_EQ(1u, d.defaultId());
        QTest::keyClick(button->qwidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_FALSE(d.ended()) << "the dialog stays";
        EXPECT_NE(nullptr, target.window.window) << "the control showed its screen";
    });
    EXPECT_EQ(std::vector<int64_t>{-1}, results);

    results.clear();
    // This time nothing takes the focus for the control, so no control is the default and Enter on
    // the dialog goes to Ok.
    show(detail, [&](CScreenDialog& d) {
        EXPECT_EQ(nullptr, d.defaultControl());
        EXPECT_EQ(idScreenDialogOk, d.defaultId());
        QTest::keyClick(d.qwidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.ended());
    });
    EXPECT_EQ(std::vector<int64_t>{1}, results);
}

TEST_F(screenDialogFixture, TheMenusRegisterCommandsReachTheirEntryUnderTheirLevel)
{
    gscreen& narrow = screenNamed("ETROIT");
    gregister& alarm = *gregisterTable.findElement(gstr("ALARME"));
    show(narrow, [&](CScreenDialog& d) {
        const QPoint at = d.qwidget()->mapToGlobal(QPoint(d.marginX() + 5, d.marginY() + 5));
        // The menu takes the same point twice: in global coordinates, where it opens, and in
        // client ones, which pick the register. Margin plus 5 falls on the ellipse, which covers 0
        // to 9.
        d.openContextMenu({at.x(), at.y()}, {d.marginX() + 5, d.marginY() + 5});
        ASSERT_NE(nullptr, d.contextMenu());
        d.contextMenu()->qmenu()->hide();
        // Opening the menu filled this list, and the register commands count from it: idMaskFirst
        // is entry 0, the alarm register.
        ASSERT_EQ(1u, narrow.capabilities.size());
        EXPECT_EQ(&alarm, narrow.capabilities[0].first);
        localSecurityLevels().userLevel = userLevelNone;
        EXPECT_FALSE(d.queryCommand(idMaskFirst).refusal.isNull()) << "below the level: it says so";
        answers.answer(messageAnswer::no);
        // The command counts as handled even when refused; the refusal shows in the one question
        // asked and in the register staying unmasked.
        EXPECT_TRUE(d.runCommand(idMaskFirst));
        EXPECT_EQ(1u, answers.questions().size());
        EXPECT_EQ(0, alarm.operatorMasked);
        localSecurityLevels().userLevel = userLevelAdministrator;
        EXPECT_TRUE(d.queryCommand(idMaskFirst).enabled);
        EXPECT_FALSE(d.queryCommand(idCalibrateFirst).enabled) << "no register of the station calibrates";
        EXPECT_TRUE(d.runCommand(idMaskFirst));
        // Masking does not take effect within runCommand, so events are processed until it shows,
        // for at most 1000 rounds of 2 ms, about two seconds.
        for (int i = 0; i < 1000 && !alarm.operatorMasked; ++i)
            processEventsFor(2);
        EXPECT_EQ(1, alarm.operatorMasked);
        // Past the entries the screen holds: nothing happens.
        EXPECT_TRUE(d.runCommand(idUnmaskFirst + 1));
        // Shift+F10 on a button opens the menu at the client area's corner plus 5.
        EXPECT_EQ(1, forward(d, vkF1 + 9, forwardedContextMenu));
        ASSERT_NE(nullptr, d.contextMenu());
        EXPECT_EQ(d.qwidget()->mapToGlobal(QPoint(5, 5)), d.contextMenu()->qmenu()->pos());
        d.contextMenu()->qmenu()->hide();
    });
}

TEST_F(screenDialogFixture, AStationClosedUnderTheDialogEndsItBeforeTheScreenGoes)
{
    show(screenNamed("AUTRE"), [&](CScreenDialog& d) {
        // Closes the station from inside the dialog's own modal run. From here on the screen must
        // not be used, so the checks look at the dialog alone.
        closeStation();
        EXPECT_TRUE(d.ended());
        EXPECT_EQ(1, d.result());
        EXPECT_EQ(nullptr, d.nextScreen());
        // Messages that come late find nothing of the screen to touch.
        d.sendMessage(msgRedrawAreas, 0, 0, std::make_unique<gchangedAreasPayload>(std::vector<grectangle>{{0, 0, 9, 9}}));
        d.redraw(nullptr);
        // F6, a key the dialog has no use for, is not taken. The two keys after it would act on
        // the screen, and are sent to show that they do no harm without one.
        EXPECT_EQ(0, forward(d, vkF1 + 5));
        forward(d, vkF4);
        forward(d, vkF2);
    });
    EXPECT_EQ(std::vector<int64_t>{1}, results);
}
