// The calibration dialog on a station opened through the real sequence: the register list, the
// points that "Mettre" and "Supprimer" edit, the preview of the current value, the question on
// a change of register, applying through a waited request, the store, the refusals, and the
// station closed under the dialog. Shown in a comma locale and a point locale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/gstationPath.h"
#include "definition/gstationState.h"
#include "platform/locale.h"
#include "platform/registry.h"
#include "platform/textcodec.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterRequests.h"
#include "registers/gregisterTable.h"
#include "registers/registerData.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/openStationText.h"
#include "support/qt/uiharness.h"
#include "support/scriptedAnswers.h"
#include "support/separatorScope.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "ui/dialogs/calibrationDialog.h"
#include "ui/qt/fieldcontrols.h"

namespace {
// Three registers allow calibration and FIXE does not. NIV and DEB share the line through 0, 0 and
// 10, 100, so their calibrated value is ten times the raw one, which most expected numbers below
// rest on. DEB is declared after NIV but its title sorts first, so it takes row 0 of the dialog's
// list and NIV row 1.
const char station[] = "ANALOG_REG NIV\n"
                       "    TITLE \"Niveau\"\n"
                       "    LEVEL NONE\n"
                       "    CALIBRATE YES\n"
                       "    CALIBRATION\n"
                       "        POINT 0, 0\n"
                       "        POINT 10, 100\n"
                       "    END\n"
                       "END\n"
                       "ANALOG_REG DEB\n"
                       "    TITLE \"Débit d'entrée\"\n"
                       "    LEVEL NONE\n"
                       "    CALIBRATE YES\n"
                       "    CALIBRATION\n"
                       "        POINT 0, 0\n"
                       "        POINT 10, 100\n"
                       "    END\n"
                       "END\n"
                       "ANALOG_REG LOGA\n"
                       "    TITLE \"Pression\"\n"
                       "    LEVEL NONE\n"
                       "    CALIBRATE YES\n"
                       "    CALIBRATION\n"
                       "        POINT 1, 1\n"
                       "        POINT 10, 1000\n"
                       "        SMOOTHING 0, 1, YES\n"
                       "    END\n"
                       "END\n"
                       "ANALOG_REG FIXE\n"
                       "    TITLE \"Aucun calibrage\"\n"
                       "    LEVEL NONE\n"
                       "END\n";

// Opens the station text afresh for each test, because the register table, the open station, its
// path and the modal hook are global. A test sets raw values through the request queue, then hands
// run a check that acts on the dialog while it shows, and reads the registers or the store during
// the run or after it.
struct calibrationDialog : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        // A failure here skips the test's body but not TearDown, which therefore asks whether a
        // station is open.
        ASSERT_TRUE(openStationText(journal, station));
    }
    void TearDown() override
    {
        // run removes its hook itself; this covers a run left by an exception, whose hook would
        // refer to variables that are gone.
        gdialog::setModalHook(nullptr);
        // One test closes the station under the dialog and leaves none open.
        if (gstationIsOpen)
            closeStation();
        gstationPath::set(gstr());
        registryClose();
    }
    // The name must be one the open station declares, since the pointer is dereferenced right
    // after the check.
    static gregister& reg(const char* name)
    {
        gregister* r = gregisterTable.findElement(gstr(name));
        EXPECT_NE(nullptr, r) << name;
        return *r;
    }
    static gregisterAnalogSupplement& analog(const char* name) { return *reg(name).getAnalogSupplement(); }
    // A new raw value, through the request queue as a device's reply would bring it.
    static void setRaw(const char* name, double raw)
    {
        // senderWaits holds this call until the request has run, so the caller can read the
        // recalibrated value on its next line.
        ASSERT_EQ(grequestResult::ran, (new grequestAnalogValue(analog(name), 0, raw, 0))->queue(grequestWait::senderWaits));
    }
    static double calibratedOf(const char* name)
    {
        gregisterAnalogSupplement& a = analog(name);
        // Requests write this value too, so it is read under the supplement's mutex; the copy to
        // return is made before the lock goes.
        gmutexLock lock(a.mutex);
        return a.calibrated.at(0);
    }
    // Runs the dialog and hands it to the check while it shows; the result it ended with.
    static int64_t run(CCalibrationDialog& d, const std::function<void(CCalibrationDialog&)>& check)
    {
        // The cast holds because the hook is in place only around this dialog's own doModal, so a
        // check must not open another gdialog through run.
        gdialog::setModalHook([&](gdialog& shown) { check(static_cast<CCalibrationDialog&>(shown)); });
        const int64_t result = d.doModal();
        // The hook refers to this call's parameters and must not outlive it.
        gdialog::setModalHook(nullptr);
        return result;
    }
    static std::vector<std::string> entries(CCalibrationDialog& d, uint32_t id)
    {
        std::vector<std::string> texts;
        // The list gives its texts in code page 1252; converting them lets the tests write accents
        // directly. The two columns of a point stay joined by a tab, as in "10\t100".
        for (int32_t i = 0; i < listCount(d.item(id)); ++i)
            texts.push_back(cp1252ToUtf8(listText(d.item(id), i).c_str()));
        return texts;
    }
    // Unlike entries, this converts nothing, so an accent expected from it is written as its
    // single byte, such as \xe9.
    static std::string text(CCalibrationDialog& d, uint32_t id) { return d.itemText(id).c_str(); }
    static void typeNewValue(CCalibrationDialog& d, const char* value)
    {
        // Replaces the whole text in one step; the dialog still notices, since "Mettre" becomes
        // enabled after it.
        d.setItemText(CCalibrationDialog::idNewValue, gstr(value));
    }
    static void click(CCalibrationDialog& d, uint32_t id) { d.runCommand(id); }
    static void choose(CCalibrationDialog& d, int32_t entry)
    {
        // Moves the current row through Qt, so the dialog hears of it as it does of a user's
        // choice. Qt signals nothing when the row is already the current one.
        qobject_cast<QListWidget*>(d.item(CCalibrationDialog::idRegisterList))->setCurrentRow(entry);
    }
    static std::string png(CCalibrationDialog& d, const std::string& name)
    {
        const char* folder = std::getenv("MORVIK_TEST_OUTPUT");
        // An empty variable counts as unset. The temporary folder's path already ends with a
        // separator, so none is added to it.
        const std::string path = (folder && *folder ? std::string(folder) + "/" : std::string(::testing::TempDir())) + name;
        renderWindow(d).save(QString::fromStdString(path));
        std::printf("PNG: %s\n", path.c_str());
        return path;
    }

    // Declared first, so it is set up before the journal and the answers and taken down after
    // them.
    isolatedEnvironment env;
    testJournal journal;
    scriptedAnswers answers;
};
}

TEST_F(calibrationDialog, OpensOnTheFirstCalibratableRegisterOrTheOneGivenAndPreviewsItsValue)
{
    separatorScope comma(",");
    // Set before the dialog is built, so the opening display already has a value to show: 2.5 on
    // the line of DEB gives 25.
    setRaw("DEB", 2.5);
    CCalibrationDialog first;
    run(first, [&](CCalibrationDialog& d) {
        EXPECT_EQ((std::vector<std::string>{"Débit d'entrée", "Niveau", "Pression"}),
                  entries(d, CCalibrationDialog::idRegisterList))
            << "sorted, without the register that may not be calibrated";
        EXPECT_EQ(&analog("DEB"), d.currentRegister());
        EXPECT_EQ((std::vector<std::string>{"0\t0", "10\t100"}), entries(d, CCalibrationDialog::idPointList));
        // The points' columns are titled, the calibrated one over the values that start mid-list.
        EXPECT_EQ("Brute", text(d, CCalibrationDialog::idRawColumn));
        // Split in two because the following e is itself a hex digit and would be drawn into \xe9.
        EXPECT_EQ("Calibr\xe9"
                  "e",
                  text(d, CCalibrationDialog::idCalibratedColumn));
        auto* points = qobject_cast<QListWidget*>(d.item(CCalibrationDialog::idPointList));
        // The calibrated values start at half the list's width. Adding the list's position and its
        // viewport's offset gives that place in the dialog's coordinates, where the title above
        // must stand to within 4 pixels.
        const int calibratedStart = points->x() + points->viewport()->x() + points->width() / 2;
        EXPECT_NEAR(calibratedStart, d.item(CCalibrationDialog::idCalibratedColumn)->x(), 4);
        EXPECT_LE(d.item(CCalibrationDialog::idRawColumn)->geometry().bottom(), points->y());
        EXPECT_EQ("2,5", text(d, CCalibrationDialog::idRawValue));
        EXPECT_EQ("25", text(d, CCalibrationDialog::idCurrentValue));
        // Nothing is edited yet and the new value is empty, so there is nothing to apply and no
        // point to put.
        EXPECT_FALSE(d.item(CCalibrationDialog::idApply)->isEnabled());
        EXPECT_FALSE(d.item(CCalibrationDialog::idSetPoint)->isEnabled());
        typeNewValue(d, "3");
        EXPECT_TRUE(d.item(CCalibrationDialog::idSetPoint)->isEnabled());
        png(d, "morvik-calibration-comma.png");
        d.endDialog(2);
    });
    CCalibrationDialog given(&reg("LOGA"));
    run(given, [&](CCalibrationDialog& d) {
        EXPECT_EQ(&analog("LOGA"), d.currentRegister());
        d.endDialog(2);
    });
    // FIXE exists but may not be calibrated, so the dialog falls back on the first register of its
    // list instead of opening empty.
    CCalibrationDialog notCalibratable(&reg("FIXE"));
    run(notCalibratable, [&](CCalibrationDialog& d) {
        EXPECT_EQ(&analog("DEB"), d.currentRegister());
        d.endDialog(2);
    });
}

TEST_F(calibrationDialog, PutReplacesThePointOfTheSameRawValueAndInsertsOthersInOrder)
{
    // Each pass ends in a cancel, so the second locale starts from the same two points as the
    // first.
    for (const char* separator : {",", "."}) {
        separatorScope locale(separator);
        const std::string half = std::string("0") + separator + "5";
        // Exactly the raw value of the second point, so the value put next replaces 100 by 50 and
        // the list keeps two points.
        setRaw("DEB", 10);
        CCalibrationDialog dialog;
        run(dialog, [&](CCalibrationDialog& d) {
            typeNewValue(d, "50");
            click(d, CCalibrationDialog::idSetPoint);
            EXPECT_EQ((std::vector<std::string>{"0\t0", "10\t50"}), entries(d, CCalibrationDialog::idPointList));
            EXPECT_TRUE(listSelected(d.item(CCalibrationDialog::idPointList), 1));
            EXPECT_EQ("", text(d, CCalibrationDialog::idNewValue));
            // The preview goes through the edited curve: raw 10 now gives 50, though the register
            // itself still holds 100.
            EXPECT_EQ("50", text(d, CCalibrationDialog::idCurrentValue));
            EXPECT_TRUE(d.isModified());
            EXPECT_TRUE(d.item(CCalibrationDialog::idApply)->isEnabled());
            EXPECT_TRUE(d.item(CCalibrationDialog::idRevert)->isEnabled());

            // No point has the raw value 5, so the next one is inserted between 0 and 10.
            setRaw("DEB", 5);
            // The value changed behind the dialog, so the display is refreshed here before it is
            // checked.
            d.showValues();
            typeNewValue(d, half.c_str());
            click(d, CCalibrationDialog::idSetPoint);
            EXPECT_EQ((std::vector<std::string>{"0\t0", "5\t" + half, "10\t50"}), entries(d, CCalibrationDialog::idPointList));
            EXPECT_EQ(3, d.editedCalibration().pointCount());
            EXPECT_EQ(half, text(d, CCalibrationDialog::idCurrentValue));
            // The register still follows its own line, 5 giving 50, while the dialog previews the
            // edited curve.
            EXPECT_EQ(50, calibratedOf("DEB")) << "nothing applied yet";
            png(d, std::string("morvik-calibration-points") + (separator[0] == ',' ? "-comma" : "-point") + ".png");
            click(d, CCalibrationDialog::idRevert);
            EXPECT_EQ((std::vector<std::string>{"0\t0", "10\t100"}), entries(d, CCalibrationDialog::idPointList))
                << "the register's points again";
            // Back on the register's curve, raw 5 previews as 50 again.
            EXPECT_EQ("50", text(d, CCalibrationDialog::idCurrentValue));
            EXPECT_FALSE(d.isModified());
            EXPECT_FALSE(d.item(CCalibrationDialog::idApply)->isEnabled());
            d.endDialog(2);
        });
        EXPECT_EQ(50, calibratedOf("DEB")) << "Annuler applies nothing";
    }
}

TEST_F(calibrationDialog, DeletingPointsLeavesTheIdentityOrAHorizontalLine)
{
    separatorScope comma(",");
    setRaw("NIV", 7);
    CCalibrationDialog dialog(&reg("NIV"));
    run(dialog, [&](CCalibrationDialog& d) {
        QWidget* points = d.item(CCalibrationDialog::idPointList);
        // Row 1 is the point 10, 100; deleting it leaves 0, 0 alone, and raw 7 then gives 0
        // instead of 70.
        listSelect(points, 1, true);
        click(d, CCalibrationDialog::idDeletePoints);
        EXPECT_EQ((std::vector<std::string>{"0\t0"}), entries(d, CCalibrationDialog::idPointList));
        EXPECT_EQ("0", text(d, CCalibrationDialog::idCurrentValue)) << "one point: a horizontal line";
        // Far from the remaining point and on its other side, to show that the line is flat both
        // ways.
        setRaw("NIV", -300);
        d.showValues();
        EXPECT_EQ("0", text(d, CCalibrationDialog::idCurrentValue));

        listSelect(points, 0, true);
        click(d, CCalibrationDialog::idDeletePoints);
        EXPECT_TRUE(entries(d, CCalibrationDialog::idPointList).empty());
        EXPECT_EQ(0, d.editedCalibration().pointCount());
        EXPECT_EQ("-300", text(d, CCalibrationDialog::idCurrentValue)) << "no points: the raw value itself";
        click(d, 1);
    });
    EXPECT_EQ(-300, calibratedOf("NIV")) << "OK applied the empty curve";
    // Starts at -1 so that the 0 read below can only come from the store. A stored count of 0
    // means a curve emptied on purpose, which differs from no entry at all.
    int32_t stored = -1;
    EXPECT_EQ(1, queryRegisterDataNumber(stored, "NIV", "nCalPoints"));
    EXPECT_EQ(0, stored);
}

TEST_F(calibrationDialog, ApplyStoresThePointsAndRecalibratesBeforeGoingOn)
{
    separatorScope point(".");
    setRaw("DEB", 4);
    CCalibrationDialog dialog;
    run(dialog, [&](CCalibrationDialog& d) {
        // Adds 4, 20 between the two points of the file. The straight line gave 40 at raw 4, so 20
        // can only come from the new curve.
        typeNewValue(d, "20");
        click(d, CCalibrationDialog::idSetPoint);
        click(d, CCalibrationDialog::idApply);
        EXPECT_EQ(20, calibratedOf("DEB")) << "recalibrated once Appliquer returns";
        EXPECT_FALSE(d.isModified());
        EXPECT_FALSE(d.item(CCalibrationDialog::idApply)->isEnabled());
        gstr text;
        // Stored points are numbered from 0, so CalPoint1 is the middle one of 0, 0 then 4, 20
        // then 10, 100.
        EXPECT_EQ(1, getRegisterDataString(text, "DEB", "CalPoint1", 0));
        EXPECT_EQ(std::string("(4; 20)"), text.c_str());

        // The station file's points again: the stored ones go.
        click(d, CCalibrationDialog::idDefault);
        // The curve in force now has three points, so going back to the file's two is itself an
        // edit that OK must apply.
        EXPECT_TRUE(d.isModified());
        EXPECT_EQ((std::vector<std::string>{"0\t0", "10\t100"}), entries(d, CCalibrationDialog::idPointList));
        click(d, 1);
    });
    EXPECT_EQ(40, calibratedOf("DEB"));
    // The default of -1 comes back when the entry is missing, so a value of 0 or more would mean
    // that a count was still stored.
    EXPECT_FALSE(getRegisterDataNumber("DEB", "nCalPoints", -1) >= 0) << "the station file's points are not stored";

    // What was stored is the calibration of the next opening.
    CCalibrationDialog again;
    run(again, [&](CCalibrationDialog& d) {
        // An exponent is accepted: 1.25e1 is 12.5, put at the raw value 4 still in the register.
        typeNewValue(d, "1.25e1");
        click(d, CCalibrationDialog::idSetPoint);
        click(d, 1);
    });
    closeStation();
    // The file is opened again as it stands, with its two points, so a third one can only have
    // come from the store.
    ASSERT_EQ(stationResult::opened, openStationFile(gstr(journal.folder().file("essai.stn").c_str())));
    gcalibration loaded;
    {
        // The curve is copied under the lock and examined after it, which keeps the lock short.
        gmutexLock lock(analog("DEB").mutex);
        loaded = analog("DEB").active;
    }
    ASSERT_EQ(3, loaded.pointCount());
    // apply is called directly, so no new raw value has to be sent to the reopened station. Raw 4
    // falls on the stored point and gives exactly 12.5.
    EXPECT_EQ(12.5, loaded.apply(4));
}

// One point makes every reading the same value: the next shift reads in the journal why, and
// what the curve was before. A curve applied again unchanged says nothing.
TEST_F(calibrationDialog, EachCurveAppliedIsJournaledWithTheOneBefore)
{
    separatorScope comma(",");
    // The fraction makes the decimal comma show in the journal, which writes 45,5 for this value.
    setRaw("DEB", 45.5);
    CCalibrationDialog dialog(&reg("DEB"));
    run(dialog, [&](CCalibrationDialog& d) {
        QWidget* points = d.item(CCalibrationDialog::idPointList);
        // Both points are deleted in one go, so the point put next is the only one and the curve
        // is flat at 55.
        listSelect(points, 0, true);
        listSelect(points, 1, true);
        click(d, CCalibrationDialog::idDeletePoints);
        typeNewValue(d, "55");
        click(d, CCalibrationDialog::idSetPoint);
        click(d, CCalibrationDialog::idApply);
        EXPECT_EQ(55, calibratedOf("DEB"));
        setRaw("DEB", 20);
        EXPECT_EQ(55, calibratedOf("DEB")) << "whatever is read";
        // Applies the same curve a second time; a line written for it would make three below
        // instead of two.
        d.apply();
        listSelect(points, 0, true);
        click(d, CCalibrationDialog::idDeletePoints);
        click(d, 1);
    });
    std::vector<std::string> texts;
    // Keeps the calibration lines and cuts what stands before the text, up to and including the
    // three characters of " - ".
    for (const std::string& line : journal.lines())
        if (line.find("Calibrage") != std::string::npos)
            texts.push_back(line.substr(line.find(" - ") + 3));
    EXPECT_EQ((std::vector<std::string>{
                  "Calibrage de Débit d'entrée changé\u00a0: un seul point, 45,5 lu donne 55\u00a0: toute valeur lue devient "
                  "55 (avant\u00a0: 2 points, 0 lu donne 0\u00a0; 10 lu donne 100)",
                  "Calibrage de Débit d'entrée changé\u00a0: aucun point, la valeur lue est gardée telle quelle "
                  "(avant\u00a0: un seul point, 45,5 lu donne 55\u00a0: toute valeur lue devient 55)",
              }),
              texts);
    size_t sent = 0;
    // Counts only the messages that begin with the word; the two expected are the two changes
    // journaled above.
    for (const auto& entry : journal.links.entries())
        sent += entry.message.find("Calibrage") == 0 ? 1 : 0;
    EXPECT_EQ(2u, sent) << "sent to the consoles that follow this one";
}

TEST_F(calibrationDialog, ChangingTheRegisterAsksAboutTheEdits)
{
    separatorScope comma(",");
    setRaw("DEB", 4);
    setRaw("NIV", 4);
    CCalibrationDialog dialog;
    run(dialog, [&](CCalibrationDialog& d) {
        typeNewValue(d, "1");
        click(d, CCalibrationDialog::idSetPoint);

        // The answer must be ready before the row changes, because the question is asked within
        // that very call.
        answers.answer(messageAnswer::cancel);
        choose(d, 1);
        EXPECT_EQ(&analog("DEB"), d.currentRegister()) << "Cancel keeps the previous register";
        // Qt had already moved to row 1 when the question came, so the dialog has to put the row
        // back on Cancel. Without that the list would name one register and the points belong to
        // another, and choosing row 1 again would signal nothing.
        EXPECT_EQ(0, listCurrent(d.item(CCalibrationDialog::idRegisterList)));
        EXPECT_TRUE(d.isModified());
        EXPECT_EQ(3, d.editedCalibration().pointCount()) << "with its edits";
        // Fatal, because the next line reads the first question.
        ASSERT_EQ(1u, answers.questions().size());
        EXPECT_EQ(utf8ToCp1252("Appliquer les modifications à Débit d'entrée\u00a0?"), answers.questions()[0].text);

        answers.answer(messageAnswer::no);
        choose(d, 1);
        EXPECT_EQ(&analog("NIV"), d.currentRegister());
        EXPECT_FALSE(d.isModified());
        // Raw 4 still gives 40 on the untouched line; the dropped point would have made it 1.
        EXPECT_EQ(40, calibratedOf("DEB")) << "No applies nothing";

        typeNewValue(d, "2");
        click(d, CCalibrationDialog::idSetPoint);
        answers.answer(messageAnswer::yes);
        // Leaves NIV with the point 4, 2 pending, so Yes must apply it before DEB is shown.
        choose(d, 0);
        EXPECT_EQ(&analog("DEB"), d.currentRegister());
        EXPECT_EQ(2, calibratedOf("NIV")) << "Yes applies and recalibrates as Appliquer does";
        // The file's two points are back, so the edit refused with No was not kept aside for this
        // register.
        EXPECT_EQ((std::vector<std::string>{"0\t0", "10\t100"}), entries(d, CCalibrationDialog::idPointList));
        d.endDialog(2);
    });
    EXPECT_EQ(3u, answers.questions().size());
}

TEST_F(calibrationDialog, ANewValueThatIsNoNumberOrNotAboveZeroOnALogarithmicCurveIsRefused)
{
    separatorScope comma(",");
    setRaw("LOGA", 5);
    CCalibrationDialog dialog(&reg("LOGA"));
    run(dialog, [&](CCalibrationDialog& d) {
        // The first three texts are no usable number: two separators, letters, and 1e400, which is
        // beyond the range of a double. The last two are numbers, but a logarithmic curve has no
        // place for zero or below, hence the other message.
        struct refusal {
            const char* typed;
            const char* message;
        } refusals[] = {
            {"1,5.5", "Veuillez indiquer un nombre dans la case «\u00a0Nouvelle valeur\u00a0»."},
            {"abc", "Veuillez indiquer un nombre dans la case «\u00a0Nouvelle valeur\u00a0»."},
            {"1e400", "Veuillez indiquer un nombre dans la case «\u00a0Nouvelle valeur\u00a0»."},
            {"0", "Cette donnée ne peut avoir que des valeurs positives. Veuillez indiquer un nombre positif dans la "
                  "case «\u00a0Nouvelle valeur\u00a0»."},
            {"-2", "Cette donnée ne peut avoir que des valeurs positives. Veuillez indiquer un nombre positif dans la "
                   "case «\u00a0Nouvelle valeur\u00a0»."},
        };
        for (const refusal& r : refusals) {
            typeNewValue(d, r.typed);
            answers.answer(messageAnswer::ok);
            click(d, CCalibrationDialog::idSetPoint);
            ASSERT_FALSE(answers.questions().empty());
            EXPECT_EQ(utf8ToCp1252(r.message), answers.questions().back().text) << r.typed;
            EXPECT_EQ(r.typed, text(d, CCalibrationDialog::idNewValue)) << "the edit keeps its text";
            // The refused text is left selected, so the next key typed replaces it.
            EXPECT_EQ(QString::fromUtf8(r.typed),
                      qobject_cast<QLineEdit*>(d.item(CCalibrationDialog::idNewValue))->selectedText());
            EXPECT_EQ(2, d.editedCalibration().pointCount());
            EXPECT_FALSE(d.isModified());
        }
        typeNewValue(d, "0.5"); // a point is a decimal mark too
        // The value lies below 1 but above zero, so the logarithmic curve takes it; at raw 5 it
        // goes between the points at 1 and 10, making three.
        click(d, CCalibrationDialog::idSetPoint);
        EXPECT_EQ(3, d.editedCalibration().pointCount());
        click(d, 1);
    });
    gcalibration reloaded;
    // A fresh curve takes the file's settings and then reads the points that OK stored, so success
    // does not depend on what the register holds in memory.
    reloaded.copySettings(analog("LOGA").fileCalibration);
    EXPECT_EQ(1, reloaded.loadFromRegistry("LOGA")) << "what the dialog takes, the store reads back";
}

// A value a thousand times beyond anything the register knows is most often a slip: the
// operator is asked before the point is put.
TEST_F(calibrationDialog, AValueOutOfAllProportionIsPutOnlyOnceTheOperatorConfirmsIt)
{
    separatorScope comma(",");
    setRaw("NIV", 4.7);
    CCalibrationDialog dialog(&reg("NIV"));
    run(dialog, [&](CCalibrationDialog& d) {
        // The largest value NIV knows is 100, so the question starts above 100 000: 1E+20 is far
        // beyond, and 99000 further down is just within.
        typeNewValue(d, "1E+20");
        answers.answer(messageAnswer::no);
        click(d, CCalibrationDialog::idSetPoint);
        ASSERT_EQ(1u, answers.questions().size());
        EXPECT_EQ("La valeur 1E+20 est plus de mille fois plus grande que toutes celles que Niveau connaît (au plus "
                  "100)\u00a0: elle fausserait le calibrage. Mettre ce point quand même\u00a0?",
                  cp1252ToUtf8(answers.questions()[0].text));
        EXPECT_EQ(2, d.editedCalibration().pointCount()) << "No: not put";
        EXPECT_EQ("1E+20", text(d, CCalibrationDialog::idNewValue));
        typeNewValue(d, "99000");
        click(d, CCalibrationDialog::idSetPoint);
        EXPECT_EQ(1u, answers.questions().size()) << "within a thousand times: put without a word";
        EXPECT_EQ(3, d.editedCalibration().pointCount());
        // The size counts, not the sign: minus two billion is asked about as well. Raw 4.7 already
        // has the point put with 99000, so Yes replaces it and the count stays at three.
        typeNewValue(d, "-2E+9");
        answers.answer(messageAnswer::yes);
        click(d, CCalibrationDialog::idSetPoint);
        EXPECT_EQ(2u, answers.questions().size());
        EXPECT_EQ(3, d.editedCalibration().pointCount()) << "Yes: the point of that raw value replaced";
        click(d, 2);
    });
}

TEST_F(calibrationDialog, ClosingTheStationClosesTheDialogFirst)
{
    separatorScope comma(",");
    CCalibrationDialog dialog;
    const int64_t result = run(dialog, [&](CCalibrationDialog& d) {
        typeNewValue(d, "3");
        click(d, CCalibrationDialog::idSetPoint);
        // Closes the station from within the dialog's own run, with an edit still pending.
        closeStation();
        EXPECT_TRUE(d.stationClosed());
        EXPECT_EQ(nullptr, d.currentRegister());
        // What the operator still does to the closing dialog reaches no register.
        click(d, CCalibrationDialog::idApply);
        click(d, CCalibrationDialog::idSetPoint);
        click(d, 1);
    });
    // The OK clicked last would give 1; the 2 shows that the closing had already settled the
    // result as a cancel.
    EXPECT_EQ(2, result);
    EXPECT_FALSE(gstationIsOpen);
}

TEST_F(calibrationDialog, AStationWithoutCalibratableRegistersLeavesTheDialogInert)
{
    // SetUp's station has registers to calibrate, so it gives way to one whose only register does
    // not allow it.
    closeStation();
    const std::string path = journal.folder().write("vide.stn", "ANALOG_REG FIXE\n    LEVEL NONE\nEND\n");
    ASSERT_EQ(stationResult::opened, openStationFile(gstr(path.c_str())));
    CCalibrationDialog dialog;
    run(dialog, [&](CCalibrationDialog& d) {
        EXPECT_EQ(nullptr, d.currentRegister());
        // The id in the message tells which control was left enabled.
        for (uint32_t id : {CCalibrationDialog::idPointList, CCalibrationDialog::idSetPoint, CCalibrationDialog::idDeletePoints,
                            CCalibrationDialog::idGraph, CCalibrationDialog::idDefault, CCalibrationDialog::idNewValue})
            EXPECT_FALSE(d.item(id)->isEnabled()) << id;
        // OK must also get through with no register to apply to.
        click(d, 1);
    });
}
