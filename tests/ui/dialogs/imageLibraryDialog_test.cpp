// "Collection d'images": the recent list as the profile holds it (damaged counts and entries
// too), what each way of choosing leaves in use and in the list, the update box with and
// without an open station, and the screens taking up the new library; and its picture.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "base/gregistryKey.h"
#include "definition/gstationState.h"
#include "platform/registry.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gindShapeBitmap.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"
#include "station/gstationSequence.h"
#include "support/openStationText.h"
#include "support/qt/dialogItems.h"
#include "support/qt/modalRun.h"
#include "support/qt/testOutput.h"
#include "support/scriptedAnswers.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "ui/dialogs/imageLibraryDialog.h"

namespace {
using dialog = CImageLibraryDialog;

// The cast gives null for an item that is not a QComboBox, and the helpers and tests use the
// result at once, so the library field has to stay a combo box.
QComboBox* combo(gdialog& d) { return qobject_cast<QComboBox*>(d.item(dialog::idLibrary)); }

// The entries as the box shows them, top to bottom, to be held against what recent() reads from
// the profile.
std::vector<std::string> listed(gdialog& d)
{
    std::vector<std::string> out;
    for (int i = 0; i < combo(d)->count(); ++i)
        out.push_back(combo(d)->itemText(i).toStdString());
    return out;
}

// Asks the dialog class's static reader, so the list can be checked with no dialog open and after
// one has ended.
std::vector<std::string> recent()
{
    std::vector<std::string> out;
    for (const gstr& p : dialog::readRecentLibraries())
        out.emplace_back(p.c_str());
    return out;
}

// "(none)" stands for a false return, so an expectation can name the state without a library. The
// text is copied into the returned string before the local f goes.
std::string inUse()
{
    gfileName f;
    return getImageLibraryPath(f) ? f.path.c_str() : "(none)";
}

// A key is made anew at each call, so none is held across a registryClose() or a change of
// environment.
gregistryKey section() { return gregistryKey::profileSection(gstr(dialog::recentSection)); }

// Goes through the dialog's own writer, so these tests start from a list stored the way the dialog
// stores it. The first test writes "n" and the entries by hand instead, to get counts and entries
// that do not agree.
void writeList(const std::vector<std::string>& paths)
{
    std::vector<gstr> p;
    for (const std::string& s : paths)
        p.emplace_back(s.c_str());
    dialog::writeRecentLibraries(p);
}

// numbered(3) gives /images/lib0.uil, /images/lib1.uil and /images/lib2.uil. No file is made for
// them: an entry can be listed without being there.
std::vector<std::string> numbered(int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back("/images/lib" + std::to_string(i) + ".uil");
    return out;
}

// High byte first: 300 is 0x012c and gives the bytes 0x01, 0x2c. Bits above the low 16 are
// dropped, so larger values are split by the caller.
std::string be16(int v) { return {static_cast<char>((v >> 8) & 0xff), static_cast<char>(v & 0xff)}; }

// A library file record: a w by h picture of one colour.
std::string record(int w, int h, uint8_t value)
{
    // Each row is one pair of bytes, the colour and the width less one, so a width up to 256 fits
    // the second byte. A 4 by 4 picture of colour 20 is the pair 20, 3 four times, 8 bytes.
    std::string data;
    for (int y = 0; y < h; ++y) {
        data.push_back(static_cast<char>(value));
        data.push_back(static_cast<char>(w - 1));
    }
    // The data length goes into the header as two 16-bit halves, high half first. The 8 bytes of a
    // 4 by 4 picture give 0 and 8, and the header is 12 bytes long whatever the size.
    const uint32_t n = static_cast<uint32_t>(data.size());
    return be16(0) + be16(0) + be16(w) + be16(h) + be16(static_cast<int>(n >> 16)) + be16(static_cast<int>(n & 0xffff)) + data;
}

// A nameless 1 by 1 record comes first, then the name with its ending zero and the picture it
// names. The zero is added as a string of its own because appending a literal stops before its
// terminator.
std::string libraryWithPump(int w, int h) { return record(1, 1, 1) + "Pompe" + std::string(1, '\0') + record(w, h, 20); }

// The registry, the library path and imageLibrary outlive a test, so each test closes the registry
// at both ends and clears the others at its end. The destructor's body runs before the members are
// destroyed, so the last registryClose() still happens inside this test's environment.
struct imageLibraryDialog : ::testing::Test {
    imageLibraryDialog() { registryClose(); }
    ~imageLibraryDialog() override
    {
        closeStation();
        clearImageLibraryPath();
        imageLibrary.empty();
        registryClose();
    }
    isolatedEnvironment env;
    scriptedAnswers answers;
};
}

TEST_F(imageLibraryDialog, TheRecentListIsReadAsTheProfileHoldsIt)
{
    const std::string fallback = dialog::defaultLibraryPath;
    // Each row gives the stored count, the entries written as "000", "001" and so on, and the list
    // expected from both. The count decides how many are read: with 2, the third entry "/c.uil" is
    // ignored, and with 3 and no entries the default path stands in three times. An entry stored
    // empty is dropped instead.
    const struct {
        const char* name;
        int n; // -100: no "n" at all
        std::vector<std::string> entries;
        std::vector<std::string> shown;
    } rows[] = {
        {"no section", -100, {}, {}},
        {"three without entries", 3, {}, {fallback, fallback, fallback}},
        {"entries in their order", 2, {"/a.uil", "/b.uil", "/c.uil"}, {"/a.uil", "/b.uil"}},
        {"negative count", -1, {"/a.uil"}, {}},
        {"empty entries left out", 3, {"/a.uil", "", "/c.uil"}, {"/a.uil", "/c.uil"}},
    };
    for (const auto& r : rows) {
        // Closed before the environment changes, so that the row does not go on with a key opened
        // in the previous one.
        registryClose();
        isolatedEnvironment fresh;
        // Declared after fresh and so destroyed before it: the registry is closed while the row's
        // environment still exists, even if an expectation fails on the way.
        struct closeFirst {
            ~closeFirst() { registryClose(); }
        } closing;
        if (r.n != -100)
            section().writeInt(gstr("n"), r.n);
        for (size_t i = 0; i < r.entries.size(); ++i) {
            char name[8];
            // Entry names have three digits and start at "000", apart from the count under "n".
            std::snprintf(name, sizeof name, "%03d", static_cast<int>(i));
            section().writeString(gstr(name), gstr(r.entries[i].c_str()));
        }
        EXPECT_EQ(r.shown, recent()) << r.name;
        // The box has to show what the reader returned, with no entry added or dropped on the way.
        dialog d;
        runModal(d, [&](gdialog& shown) { EXPECT_EQ(r.shown, listed(shown)) << r.name; });
    }
    // Back in the fixture's own environment, where no entry was written: each counted one reads as
    // the default path, and 25 is cut to 20 of them.
    section().writeInt(gstr("n"), 25);
    EXPECT_EQ(std::vector<std::string>(20, fallback), recent()) << "more than 20 counts as 20";
}

TEST_F(imageLibraryDialog, OkPutsTheChoiceInUseAndAtTheTopOfTheList)
{
    // The files have to be real libraries, since OK refuses a path it cannot read as one.
    const std::string a = env.dir().write("a.uil", libraryWithPump(4, 4));
    const std::string b = env.dir().write("b.uil", libraryWithPump(4, 4));
    const std::string c = env.dir().write("c.uil", libraryWithPump(4, 4));
    const std::string other = env.dir().write("autre.uil", libraryWithPump(4, 4));
    writeList({a, b, c});
    dialog listedChoice;
    EXPECT_EQ(1, runModal(listedChoice, [](gdialog& d) {
                  EXPECT_FALSE(enabled(d, dialog::idNone)) << "no library in use";
                  // Index 2 is c, the last of the three. Selecting it is enough to enable the
                  // "none" button, which was disabled while the field was empty.
                  combo(d)->setCurrentIndex(2);
                  EXPECT_TRUE(enabled(d, dialog::idNone));
                  d.runCommand(1);
              }));
    EXPECT_EQ(c, inUse());
    EXPECT_EQ((std::vector<std::string>{c, a, b}), recent()) << "moved, not added";

    dialog typed;
    runModal(typed, [&](gdialog& d) {
        EXPECT_EQ(c, combo(d)->currentText().toStdString()) << "the library in use selected";
        EXPECT_TRUE(enabled(d, dialog::idNone));
        // The field already holds the library in use, so its text is selected for the typing to
        // replace it; otherwise the new path would be added to the old one.
        combo(d)->lineEdit()->selectAll();
        QTest::keyClicks(combo(d)->lineEdit(), QString::fromStdString(other));
        d.runCommand(1);
    });
    EXPECT_EQ(other, inUse());
    // This path was not listed, so it goes in front of {c, a, b} and the list grows to four.
    EXPECT_EQ((std::vector<std::string>{other, c, a, b}), recent());

    // A typed path that is listed already is not listed twice.
    dialog typedListed;
    runModal(typedListed, [&](gdialog& d) {
        combo(d)->lineEdit()->selectAll();
        QTest::keyClicks(combo(d)->lineEdit(), QString::fromStdString(a));
        d.runCommand(1);
    });
    // a was third in {other, c, a, b}: it moves to the front, the others keep their order and the
    // count stays four.
    EXPECT_EQ((std::vector<std::string>{a, other, c, b}), recent());
    // None of the three choices, listed, typed or typed again, brought up a message.
    EXPECT_TRUE(answers.questions().empty());
}

// A file that is not there, or is no library, is refused with the reason; the dialog stays
// and nothing changes.
TEST_F(imageLibraryDialog, AFileThatIsNoLibraryIsRefused)
{
    const std::string good = env.dir().write("bonne.uil", libraryWithPump(4, 4));
    const std::string text = env.dir().write("notes.uil", "Ceci n'est pas une collection d'images.\n");
    writeList({good});
    // A good library is in use and listed beforehand, so that a refused path that replaced either
    // would show.
    setImageLibraryPath(gfileName(good.c_str()));
    const std::string missing = env.dir().path() + "/absente.uil";
    for (const std::string& path : {missing, text}) {
        SCOPED_TRACE(path);
        // Queued before the dialog runs, because the message comes up inside runCommand(1). The
        // two refusals are answered differently, the missing file with Cancel and the text file
        // with OK.
        answers.answer(path == missing ? messageAnswer::cancel : messageAnswer::ok);
        dialog d;
        // The refused OK leaves the dialog open. When the function returns without ending it,
        // runModal gives 2, the result of Cancel.
        EXPECT_EQ(2, runModal(d, [&](gdialog& shown) {
                      combo(shown)->lineEdit()->selectAll();
                      QTest::keyClicks(combo(shown)->lineEdit(), QString::fromStdString(path));
                      shown.runCommand(1);
                      EXPECT_FALSE(shown.ended()) << "the dialog stays";
                      EXPECT_EQ(path, combo(shown)->currentText().toStdString());
                  }));
        EXPECT_EQ(good, inUse());
        EXPECT_EQ(std::vector<std::string>{good}, recent());
    }
    // One message for each pass, in the loop's order: the missing file first, the text file
    // second.
    const auto questions = answers.questions();
    ASSERT_EQ(2u, questions.size());
    EXPECT_NE(std::string::npos, questions[0].text.find("absente.uil")) << questions[0].text;
    // The box says what was wrong after its text: the first bytes make a picture too large.
    const std::string said = "Le fichier " + text + " n'est pas une collection d'images M.O.R.V.I.K. valide.\n\n";
    // Only the fixed beginning is compared whole. The reason is searched for from said.size() on,
    // so the path in the message cannot match by chance.
    EXPECT_EQ(said, questions[1].text.substr(0, said.size()));
    EXPECT_NE(std::string::npos, questions[1].text.find("octet 0\xa0: taille ou longueur", said.size())) << questions[1].text;
}

TEST_F(imageLibraryDialog, WithTwentyEntriesANewPathPushesTheOldestOut)
{
    // The list is full at 20, so one more path has to push one out.
    writeList(numbered(20));
    const std::string chosen = env.dir().write("neuve.morvik-images", libraryWithPump(4, 4));
    // The file chooser takes its answer from the script too, and its title is recorded as the
    // question's text.
    answers.answerFile(chosen);
    dialog d;
    runModal(d, [&](gdialog& shown) {
        press(shown, dialog::idBrowse);
        EXPECT_EQ(chosen, combo(shown)->currentText().toStdString());
        // The browsed path is only put in the field: it matches no listed entry, so no index is
        // current, and the list itself changes at OK.
        EXPECT_EQ(-1, combo(shown)->currentIndex());
        EXPECT_TRUE(enabled(shown, dialog::idNone));
        shown.runCommand(1);
    });
    ASSERT_EQ(1u, answers.questions().size());
    EXPECT_EQ("Choisir une collection d'images", answers.questions()[0].text);
    // The new path and lib0 to lib18 make 20 again, and lib19, the last, is gone.
    std::vector<std::string> expected = numbered(19);
    expected.insert(expected.begin(), chosen);
    EXPECT_EQ(expected, recent());
    // The stored count has to be 20, not 21. The reader cuts larger counts to 20, so recent()
    // alone would not show the difference.
    EXPECT_EQ(20, section().readInt(gstr("n"), 0));
}

TEST_F(imageLibraryDialog, AucuneLeavesNoLibraryInUseAndAnnulerChangesNothing)
{
    // "/a.uil" does not exist, which does not matter here: neither Cancel nor an empty field has
    // it read.
    writeList({"/a.uil"});
    setImageLibraryPath(gfileName("/a.uil"));
    dialog cancelled;
    runModal(cancelled, [](gdialog& d) {
        press(d, dialog::idNone);
        // The button only empties the field. The library in use changes at OK, so Cancel leaves
        // "/a.uil" in place.
        d.runCommand(2);
    });
    EXPECT_EQ("/a.uil", inUse());

    dialog none;
    runModal(none, [](gdialog& d) {
        press(d, dialog::idNone);
        EXPECT_EQ("", combo(d)->currentText().toStdString());
        EXPECT_FALSE(enabled(d, dialog::idNone));
        // Typing enables it again, emptying the field disables it.
        QTest::keyClicks(combo(d)->lineEdit(), "/x");
        EXPECT_TRUE(enabled(d, dialog::idNone));
        // "/x" takes two keys to remove. After the first "/" is still there, and only the empty
        // field disables the button.
        QTest::keyClick(combo(d)->lineEdit(), Qt::Key_Backspace);
        QTest::keyClick(combo(d)->lineEdit(), Qt::Key_Backspace);
        EXPECT_FALSE(enabled(d, dialog::idNone));
        d.runCommand(1);
    });
    EXPECT_EQ("(none)", inUse());
    // An empty choice is not written to the list, and the library no longer in use stays listed.
    EXPECT_EQ(std::vector<std::string>{"/a.uil"}, recent());
    // With no library set, the name is still found, and the entry is marked as built in rather
    // than given a place in a file.
    EXPECT_EQ(imageLibrary.getBitmap(gstr("Pompe"))->dataOffset, gbitmapEntry::builtIn) << "the built-in picture";
}

TEST_F(imageLibraryDialog, WithoutAStationTheUpdateBoxIsDisabled)
{
    const std::string a = env.dir().write("a.uil", libraryWithPump(4, 4));
    writeList({a});
    dialog d;
    runModal(d, [&](gdialog& shown) {
        EXPECT_FALSE(enabled(shown, dialog::idUpdateScreens));
        EXPECT_FALSE(shown.isChecked(dialog::idUpdateScreens));
        combo(shown)->setCurrentIndex(0);
        shown.runCommand(1);
    });
    EXPECT_EQ(a, inUse());
    // OK has checked the file, but that does not fill the shared imageLibrary while no station
    // needs its pictures.
    EXPECT_EQ(nullptr, imageLibrary.defaultPicture()) << "nothing was read";
}

TEST_F(imageLibraryDialog, WithAStationOpenTheCheckedBoxHasItsScreensTakeUpTheNewLibrary)
{
    testJournal journal;
    // Both libraries hold a picture named Pompe, 4 and 10 pixels wide, so the width tells which
    // one the screen took it from.
    const std::string small = env.dir().write("petite.uil", libraryWithPump(4, 4));
    const std::string large = env.dir().write("grande.uil", libraryWithPump(10, 8));
    // Set before the station is opened, so that its screen starts with the 4 pixel picture.
    setImageLibraryPath(gfileName(gstr(small.c_str())));
    ASSERT_TRUE(openStationText(journal, "SCREEN VUE\nBOUNDS 0,0,99,99\nBITMAP\nIMAGE Pompe\nPOSITION 10,10\nEND\nEND\n"));
    gscreen* screen = screenTable.findElement(gstr("VUE"));
    ASSERT_NE(nullptr, screen);
    // The cast to a reference throws if the screen's first indicator is of another type, which
    // fails the test here rather than at a later use.
    auto& pump = dynamic_cast<gindShapeBitmap&>(*screen->indicators.at(0));
    ASSERT_EQ(4, pump.picture->width());

    // Unchecked goes first, while the screen still has the small picture. The other way round the
    // width would already be 10 and leaving the box unchecked would prove nothing.
    for (bool checked : {false, true}) {
        dialog d;
        runModal(d, [&](gdialog& shown) {
            EXPECT_TRUE(enabled(shown, dialog::idUpdateScreens));
            // Also true in the second pass: the mark taken away in the first dialog is not
            // remembered.
            EXPECT_TRUE(shown.isChecked(dialog::idUpdateScreens)) << "checked at first";
            if (!checked)
                shown.checkItem(dialog::idUpdateScreens, false);
            shown.setItemText(dialog::idLibrary, gstr(large.c_str()));
            shown.runCommand(1);
        });
        EXPECT_EQ(large, inUse());
        EXPECT_EQ(checked ? 10 : 4, pump.picture->width()) << (checked ? "redrawn" : "left as it was");
        if (checked) {
            EXPECT_FALSE(imageLibrary.isFileOpen()) << "read, then closed again";
        }
        // The small library is put back so that the next pass changes the library again. The
        // screen is not touched by this.
        setImageLibraryPath(gfileName(gstr(small.c_str())));
    }
}

TEST_F(imageLibraryDialog, TheStationsOwnPicturesLeaveTheUpdateBoxDisabled)
{
    // The station counts as open, so the disabled box can only come from the pictures the library
    // holds, not from a missing station.
    gstationIsOpen = 1;
    imageLibrary.enter(std::make_unique<gbitmapEntry>(gstr("Pompe")));
    // The entry is entered first: adopting marks the pictures already in the library as the
    // station's.
    imageLibrary.adoptStationImages();
    ASSERT_TRUE(imageLibrary.holdsStationImages());
    dialog d;
    runModal(d, [](gdialog& shown) {
        EXPECT_FALSE(enabled(shown, dialog::idUpdateScreens));
        EXPECT_FALSE(shown.isChecked(dialog::idUpdateScreens));
    });
    // Set by hand with no station opened, so it is put back by hand before the fixture's
    // destructor calls closeStation().
    gstationIsOpen = 0;
}

TEST_F(imageLibraryDialog, Picture)
{
    // Neither file exists. The dialog shows stored paths without reading them, so the picture does
    // not depend on the computer.
    writeList({"/srv/morvik/images/usine-nord.morvik-images", "/srv/morvik/images/station-pompage.uil"});
    setImageLibraryPath(gfileName("/srv/morvik/images/usine-nord.morvik-images"));
    dialog d;
    runModal(d, [](gdialog& shown) { savePicture(shown, "imageLibraryDialog.png"); });
}
