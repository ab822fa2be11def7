/*
 * Runs the page setup command and its helpers against a made-up printer catalogue and checks the
 * application's layout and printer afterwards. The fixture installs the catalogue and resets the
 * two globals, currentPageLayout and currentPrinterSetup. Each dialog test gives runCommand a
 * callback that plays the operator while the dialog is modal, and reads the globals once the
 * command has returned. Messages go to scripted answers, so a test expecting one queues its answer
 * before it runs the command. The first two tests call the scale parsing and the preview placement
 * directly.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ui/qt/printer.h"
#include "ui/qt/qtext.h"
#include "platform/textcodec.h"
#include "support/qt/modalRun.h"
#include "support/qt/testOutput.h"
#include "support/scriptedAnswers.h"
#include "ui/windows/pageLayoutDialog.h"

namespace {
// The bounds are narrower than those parseScalePercent clamps to, which go up to 6400. The text is
// UTF-8, so a message is converted from Windows-1252 before the two are compared.
const char rangeText[] = "Entrez un entier compris entre 10 et 800.";
const char noPrinterText[] = "Aucune imprimante n'est installée. Installez une imprimante pour mettre en page et imprimer.";

// The printers a test says the desktop has.
class testPrinters final : public gprinterCatalogue {
public:
    std::vector<std::string> names;
    std::string preferred;
    std::vector<std::string> printers() const override { return names; }
    std::string defaultPrinter() const override { return preferred; }
    // Sizes are in thousandths of an inch, so A4's 210 mm give 8268. The first entry is what the
    // dialog selects for a newly taken printer, A3 for Traceur and A4 for Bureau, and the tests
    // rely on this order. A printer not in the catalogue has no papers.
    std::vector<gpaperChoice> papers(const std::string& printer) const override
    {
        if (!has(printer))
            return {};
        if (printer == "Traceur")
            return {{"A3", {11693, 16535}}, {"A4", {8268, 11693}}};
        return {{"A4", {8268, 11693}}, {"Letter", {8500, 11000}}};
    }
    std::vector<std::string> sources(const std::string& printer) const override
    {
        return has(printer) ? std::vector<std::string>{"Bac 1", "Manuel"} : std::vector<std::string>{};
    }
};

// The printers and the application's layout and printer as each test wants them, put back after.
class pageSetupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        printers.names = {"Bureau", "Traceur"};
        printers.preferred = "Bureau";
        // The catalogue now in use is a member of the fixture, so TearDown has to put the previous
        // one back before the fixture is destroyed.
        previousCatalogue = gprinterCatalogue::install(&printers);
        savedLayout = currentPageLayout;
        savedPrinter = currentPrinterSetup;
        currentPageLayout = gpageLayout{};
        currentPrinterSetup.reset();
    }
    void TearDown() override
    {
        gprinterCatalogue::install(previousCatalogue);
        currentPageLayout = savedLayout;
        currentPrinterSetup = savedPrinter;
    }

    static QComboBox* combo(gdialog& d, uint32_t id) { return qobject_cast<QComboBox*>(d.item(id)); }

    // Runs the command; act answers the page setup (by template), chooser the printer list.
    static int runCommand(const std::function<void(gdialog&)>& act, const std::function<void(gdialog&)>& chooser = nullptr)
    {
        // Counts page setups alone, without the printer list: 1 means the command showed its
        // dialog once, 0 that it gave up before.
        int shown = 0;
        // The same hook serves nested dialogs: when act presses the printer button, it is entered
        // again for the printer list while the page setup is still inside act. The template's id
        // tells the two apart.
        gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
            if (d.dialogTemplate().id == iddPrinterChoice) {
                if (chooser)
                    chooser(d);
                if (!d.ended())
                    d.runCommand(2);
                return;
            }
            ++shown;
            // Qt gives focus events to the widgets of the active window, and the scale box
            // rewrites its text on losing the focus, so the window is activated and pending events
            // are handled before act runs.
            d.qwidget()->activateWindow();
            QCoreApplication::processEvents();
            if (act)
                act(d);
            if (!d.ended())
                d.runCommand(2);
        });
        runPageSetup(nullptr);
        // The hook refers to this call's locals and must not outlive it.
        gdialog::setModalHook(previous);
        return shown;
    }

    testPrinters printers;
    const gprinterCatalogue* previousCatalogue = nullptr;
    gpageLayout savedLayout;
    std::optional<gprinterSetup> savedPrinter;
    scriptedAnswers answers;
};
}

// Leading blanks are skipped and the digits read up to the first other character. A number is
// clamped to 10..6400, so 5 and 0 both become 10 and 7000 becomes 6400. Text that does not start
// with a digit gives 0, which therefore means no number and cannot be confused with a typed 0. The
// twenty nines do not fit in 64 bits and must still end at 6400.
TEST(pageSetupScale, ReadsTheTypedNumberClampedOrNothing)
{
    struct row {
        const char* text;
        uint32_t value;
    } rows[] = {
        {"75", 75}, {"75%", 75},  {" \t150%", 150}, {"5", 10},
        {"0", 10},  {"800", 800}, {"7000", 6400},   {"99999999999999999999", 6400},
        {"abc", 0}, {"%%%", 0},   {"", 0},          {"%50", 0},
        {"-20", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(r.value, parseScalePercent(r.text));
    }
    EXPECT_STREQ("75%", formatScalePercent(75).c_str());
}

// The sample keeps its proportions of 245 to 205. Filling a 100 by 200 area takes the width of 100
// and a height of 100 * 205 / 245, rounded to 84. Without filling it gets four fifths, 80 by 67,
// but is not enlarged past its own size, as the 1000 by 1000 area shows. Centring halves the spare
// room: (200 - 84) / 2 = 58 moves the top from 20 to 78.
TEST(pageSetupPreview, PlacesTheSampleInTheTextArea)
{
    const gsize picture{245, 205};
    struct row {
        const char* what;
        grect area;
        gsize picture;
        bool fill, centreH, centreV;
        grect expected;
    } rows[] = {
        {"filling a tall area: the whole width", {10, 20, 110, 220}, picture, true, false, false, {10, 20, 110, 104}},
        {"filling a wide area: the whole height", {0, 0, 400, 100}, picture, true, false, false, {0, 0, 120, 100}},
        {"not filling: four fifths", {10, 20, 110, 220}, picture, false, false, false, {10, 20, 90, 87}},
        {"not filling a large area: the picture's own size", {0, 0, 1000, 1000}, picture, false, false, false, {0, 0, 245, 205}},
        {"centred both ways", {10, 20, 110, 220}, picture, true, true, true, {10, 78, 110, 162}},
        {"centred across only", {0, 0, 400, 100}, picture, true, true, false, {140, 0, 260, 100}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.expected, placeSamplePicture(r.area, r.picture, r.fill, r.centreH, r.centreV));
    }
}

// Fields take a comma or a point as the decimal sign and may carry a unit after the number. With
// millimetres, 10 is kept as 1000 hundredths for the dialog and becomes 1000 / 2.54 = 393.7,
// rounded to 394 thousandths of an inch, for printing. With inches both arrays hold the same
// numbers.
TEST_F(pageSetupFixture, MarginsBecomeThousandthsOfAnInchWhateverTheDialogsUnits)
{
    struct row {
        const char* what;
        uint32_t units;
        const char* typed[4];
        // Left, top, right, bottom, in the units the dialog works in; printMargins has the same
        // order but stays in thousandths of an inch.
        int32_t dialogMargins[4];
        int32_t printMargins[4];
    } rows[] = {
        {"millimetres are converted",
         pageSetupFlag::inHundredthsOfMillimetres,
         {"25,4 mm", "10", "0", "12.7"},
         {2540, 1000, 0, 1270},
         {1000, 394, 0, 500}},
        {"inches are the print margins",
         pageSetupFlag::inThousandthsOfInches,
         {"1\"", "0,5", "0.25", "2"},
         {1000, 500, 250, 2000},
         {1000, 500, 250, 2000}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        currentPageLayout = gpageLayout{};
        currentPageLayout.dialogFlags |= r.units;
        runCommand([&](gdialog& d) {
            const uint32_t ids[] = {idMarginLeft, idMarginTop, idMarginRight, idMarginBottom};
            for (int i = 0; i < 4; ++i)
                d.setItemText(ids[i], r.typed[i]);
            d.runCommand(1);
        });
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(r.dialogMargins[i], currentPageLayout.dialogMargins[i]) << i;
            EXPECT_EQ(r.printMargins[i], currentPageLayout.printMargins[i]) << i;
        }
        EXPECT_EQ(r.units, currentPageLayout.dialogFlags & pageSetupFlag::units);
    }
    EXPECT_TRUE(answers.questions().empty());
}

TEST_F(pageSetupFixture, TheScaleTypedIsWrittenBackAsAPercentageWhenTheBoxIsLeft)
{
    // Filling the page greys the scale box, and a greyed box takes neither focus nor keys.
    currentPageLayout.fillPage = 0;
    currentPageLayout.scale = 150;
    runCommand([&](gdialog& d) {
        QComboBox* scale = combo(d, idScale);
        ASSERT_NE(nullptr, scale);
        EXPECT_EQ("150%", scale->currentText().toStdString()) << "the layout's scale is the list's choice";
        EXPECT_EQ(6, scale->currentIndex());
        EXPECT_EQ(15, scale->count()) << "one empty item and fourteen scales";
        d.focusItem(idScale);
        QCoreApplication::processEvents();
        scale->lineEdit()->selectAll();
        QTest::keyClicks(scale->lineEdit(), "x5a");
        EXPECT_EQ("5", scale->currentText().toStdString()) << "letters are refused";
        // Moving to another item makes the box read its text again: 5 is below the range, so 10%
        // is written back.
        d.focusItem(idCentreVertically);
        QCoreApplication::processEvents();
        EXPECT_EQ("10%", scale->currentText().toStdString());
        d.focusItem(idScale);
        QCoreApplication::processEvents();
        scale->lineEdit()->selectAll();
        QTest::keyClicks(scale->lineEdit(), "75");
        d.focusItem(idFillPage);
        QCoreApplication::processEvents();
        EXPECT_EQ("75%", scale->currentText().toStdString());
        d.runCommand(1);
    });
    EXPECT_EQ(75, currentPageLayout.scale);
}

// Each round gets one refusal and then one acceptance. 7000 parses to 6400, above the allowed 800,
// and the other two texts hold no number, so all three bring up the same message.
TEST_F(pageSetupFixture, AScaleOutsideItsRangeIsRefusedAndTheDialogStays)
{
    for (const char* typed : {"7000", "abc", "%%%"}) {
        SCOPED_TRACE(typed);
        currentPageLayout = gpageLayout{};
        currentPageLayout.fillPage = 0;
        answers.answer(messageAnswer::ok);
        bool stayed = false;
        runCommand([&](gdialog& d) {
            // Set directly, because typed letters would be refused by the box before the check on
            // OK could see them.
            d.setItemText(idScale, typed);
            d.runCommand(1);
            stayed = !d.ended();
            d.setItemText(idScale, "300%");
            d.runCommand(1);
        });
        EXPECT_TRUE(stayed);
        EXPECT_EQ(300, currentPageLayout.scale) << "the dialog closes once the scale is right";
    }
    const auto asked = answers.questions();
    ASSERT_EQ(3u, asked.size());
    for (const auto& q : asked)
        EXPECT_EQ(rangeText, cp1252ToUtf8(q.text));
}

// Real clicks make the button toggle and notify the dialog as it would for an operator. The fill
// box starts checked, is cleared and is checked again, and the scale and its label must follow
// both ways. No command ends the callback, so runCommand cancels.
TEST_F(pageSetupFixture, FillingThePageGreysTheScaleAndItsLabel)
{
    runCommand([&](gdialog& d) {
        EXPECT_TRUE(d.isChecked(idFillPage)) << "the default fills the page";
        EXPECT_FALSE(d.item(idScale)->isEnabled());
        EXPECT_FALSE(d.item(idScaleLabel)->isEnabled());
        savePicture(d, "pageSetupDialog-fill.png");
        QTest::mouseClick(qobject_cast<QAbstractButton*>(d.item(idFillPage)), Qt::LeftButton);
        EXPECT_TRUE(d.item(idScale)->isEnabled());
        EXPECT_TRUE(d.item(idScaleLabel)->isEnabled());
        QTest::mouseClick(qobject_cast<QAbstractButton*>(d.item(idCentreHorizontally)), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QAbstractButton*>(d.item(idCentreVertically)), Qt::LeftButton);
        d.setItemText(idMarginLeft, "20");
        d.setItemText(idMarginTop, "30");
        savePicture(d, "pageSetupDialog-scale.png");
        QTest::mouseClick(qobject_cast<QAbstractButton*>(d.item(idFillPage)), Qt::LeftButton);
        EXPECT_FALSE(d.item(idScale)->isEnabled());
        EXPECT_FALSE(d.item(idScaleLabel)->isEnabled());
    });
}

// The first run changes paper, orientation, fill and scale and cancels; the second makes its
// changes under another printer and accepts. The default printer taken at the start survives the
// cancelled run, because none had been set.
TEST_F(pageSetupFixture, CancelKeepsTheLayoutAndThePrinterAndOkTakesBoth)
{
    currentPageLayout.scale = 250;
    runCommand([&](gdialog& d) {
        QComboBox* papers = combo(d, idPaperSize);
        ASSERT_NE(nullptr, papers);
        EXPECT_EQ("A4", papers->currentText().toStdString()) << "the default printer's default paper";
        papers->setCurrentIndex(1);
        QTest::mouseClick(qobject_cast<QAbstractButton*>(d.item(idLandscape)), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QAbstractButton*>(d.item(idFillPage)), Qt::LeftButton);
        d.setItemText(idScale, "400%");
        d.runCommand(2);
    });
    ASSERT_TRUE(currentPrinterSetup.has_value()) << "the default printer became the application's";
    EXPECT_EQ("Bureau", currentPrinterSetup->printer);
    EXPECT_EQ("A4", currentPrinterSetup->paper);
    EXPECT_FALSE(currentPrinterSetup->landscape);
    EXPECT_EQ(250, currentPageLayout.scale);
    EXPECT_EQ(1, currentPageLayout.fillPage);

    runCommand(
        [&](gdialog& d) {
            // Opens the printer list and returns after it has closed, so the lines below already
            // see the papers and sources of Traceur.
            d.runCommand(idChoosePrinter);
            QComboBox* papers = combo(d, idPaperSize);
            EXPECT_EQ("A3", papers->currentText().toStdString()) << "the chosen printer's own papers";
            EXPECT_EQ("Bac 1", combo(d, idPaperSource)->currentText().toStdString());
            QTest::mouseClick(qobject_cast<QAbstractButton*>(d.item(idLandscape)), Qt::LeftButton);
            QTest::mouseClick(qobject_cast<QAbstractButton*>(d.item(idFillPage)), Qt::LeftButton);
            d.setItemText(idScale, "400%");
            savePicture(d, "pageSetupDialog-landscape.png");
            d.runCommand(1);
        },
        [](gdialog& chooser) {
            QComboBox* list = qobject_cast<QComboBox*>(chooser.item(idPrinterName));
            ASSERT_NE(nullptr, list);
            EXPECT_EQ(2, list->count());
            EXPECT_EQ("Bureau", list->currentText().toStdString());
            savePicture(chooser, "pageSetupPrinterChoice.png");
            list->setCurrentIndex(1);
            chooser.runCommand(1);
        });
    EXPECT_EQ("Traceur", currentPrinterSetup->printer);
    EXPECT_EQ("A3", currentPrinterSetup->paper);
    // The size stays as the catalogue gives it, upright; the orientation is held in the landscape
    // flag.
    EXPECT_EQ((gsize{11693, 16535}), currentPrinterSetup->paperSize);
    EXPECT_TRUE(currentPrinterSetup->landscape);
    EXPECT_EQ(400, currentPageLayout.scale);
    EXPECT_EQ(0, currentPageLayout.fillPage);
}

// Atelier is not in the catalogue. The replacement is silent and takes place before the operator
// can act, as the printer read inside the callback is already Bureau.
TEST_F(pageSetupFixture, APrinterThatVanishedGivesWayToTheDefaultOne)
{
    currentPrinterSetup = gprinterSetup{"Atelier", "Letter", {8500, 11000}, "Manuel", true};
    std::string shownPrinter;
    EXPECT_EQ(1, runCommand([&](gdialog& d) {
                  shownPrinter = static_cast<CPageLayoutDialog&>(d).printerSetup().printer;
                  d.runCommand(1);
              }));
    EXPECT_EQ("Bureau", shownPrinter);
    EXPECT_EQ("Bureau", currentPrinterSetup->printer);
    EXPECT_TRUE(answers.questions().empty());
}

// Runs once with a remembered printer that is gone and once with none. Both must give one message
// and no dialog, and keep the scale of 120 as well as whether a printer was set.
TEST_F(pageSetupFixture, WithNoPrinterTheOperatorIsToldAndNothingChanges)
{
    printers.names.clear();
    printers.preferred.clear();
    for (bool hadPrinter : {true, false}) {
        SCOPED_TRACE(hadPrinter);
        if (hadPrinter)
            currentPrinterSetup = gprinterSetup{"Atelier", "A4", {8268, 11693}, "Bac 1", false};
        else
            currentPrinterSetup.reset();
        const std::optional<gprinterSetup> before = currentPrinterSetup;
        currentPageLayout.scale = 120;
        answers.answer(messageAnswer::ok);
        EXPECT_EQ(0, runCommand(nullptr)) << "the dialog never shows";
        EXPECT_EQ(120, currentPageLayout.scale);
        EXPECT_EQ(before.has_value(), currentPrinterSetup.has_value());
    }
    const auto asked = answers.questions();
    ASSERT_EQ(2u, asked.size()) << "once per command";
    EXPECT_EQ(noPrinterText, cp1252ToUtf8(asked[0].text));
}

TEST_F(pageSetupFixture, TheDesktopOffersThePdfFileAsAPrinterBesideItsOwn)
{
    gprinterCatalogue::install(nullptr);
    const gprinterCatalogue& desktop = gprinterCatalogue::current();
    const std::vector<std::string> names = desktop.printers();
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), pdfFilePrinter));
    EXPECT_TRUE(desktop.has(desktop.defaultPrinter())) << "a default even on a machine without printers";
    const std::vector<gpaperChoice> papers = desktop.papers(pdfFilePrinter);
    ASSERT_FALSE(papers.empty());
    // The order of the papers follows the desktop's measuring system, so the expected first one
    // depends on the machine's settings.
    EXPECT_EQ(desktopMeasuresInMillimetres() ? "A4" : "Letter", papers.front().name);

    // The page setup shows (no word of a missing printer) and can choose the PDF file.
    std::string chosen;
    EXPECT_EQ(1, runCommand(
                     [&](gdialog& d) {
                         d.runCommand(idChoosePrinter);
                         chosen = static_cast<CPageLayoutDialog&>(d).printerSetup().printer;
                         d.runCommand(1);
                     },
                     [](gdialog& chooser) {
                         auto* list = qobject_cast<QComboBox*>(chooser.item(idPrinterName));
                         ASSERT_NE(nullptr, list);
                         // Looked up by name, since the number and order of the other printers
                         // vary with the machine.
                         list->setCurrentIndex(list->findText(QString::fromUtf8(pdfFilePrinter)));
                         chooser.runCommand(1);
                     }));
    EXPECT_TRUE(answers.questions().empty());
    EXPECT_EQ(pdfFilePrinter, chosen);
    ASSERT_TRUE(currentPrinterSetup.has_value());
    EXPECT_EQ(pdfFilePrinter, currentPrinterSetup->printer);
    EXPECT_TRUE(gprinter(*currentPrinterSetup).printsToFile()) << "printing asks for the file";
}
