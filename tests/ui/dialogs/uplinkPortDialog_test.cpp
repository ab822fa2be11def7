// The uplink port dialog over a bus port on a pseudo-terminal: what it opens on, what OK
// applies and stores, the addresses it refuses, and a port that cannot open.
#include <memory>
#include <string>

#include <QComboBox>
#include <QRadioButton>

#include "base/gregistryKey.h"
#include "drivers/gbusPortSettings.h"
#include "drivers/gqlbusPort.h"
#include "platform/textcodec.h"
#include "support/deviceSimulator.h"
#include "ui/dialogs/uplinkPortDialog.h"
#include "ui/windows/registerDialogFixture.h"

namespace {
// 1159 and 1164 are also the rate and address texts of the uplink dialog; here they are a combo
// box and an edit field, so the numbers mean something only together with their dialog.
constexpr uint32_t idRate = 1159, idEightBits = 1345, idEven = 1347, idTwoStopBits = 1350, idXonXoff = 1353, idAddress = 1164,
                   idHex = 1355, idDecimal = 1356, idSpin = 1358, idLevel = 1069;

// The fixture owns a single port object, created closed and not taken from the list of bus ports.
// Tests write settings to the registry, build the dialog on the port and act on it inside
// runModal. They then check up to three places: the port's own settings, the line as the simulated
// device sees it, and the registry.
struct uplinkPortDialog : ::testing::Test {
    uplinkPortDialog()
    {
        registryClose();
        port = std::make_unique<gqlbusPort>(gstr(device.devicePath().c_str()));
    }
    ~uplinkPortDialog() override
    {
        // The port goes before the registry is closed; left to member destruction, it would go
        // only after this body.
        port.reset();
        registryClose();
    }
    static QComboBox* combo(gdialog& d, uint32_t id) { return qobject_cast<QComboBox*>(d.item(id)); }
    static void click(gdialog& d, uint32_t id) { qobject_cast<QAbstractButton*>(d.item(id))->click(); }
    // A click on the upper or the lower arrow.
    static void spin(gdialog& d, bool up)
    {
        QWidget* arrows = d.item(idSpin);
        // Clicks one pixel inside the top or bottom edge, at half the width, so the hit does not
        // depend on how tall the arrows are drawn.
        QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, up ? 1 : arrows->height() - 2));
    }
    gbusPortSettings stored(bool defaultsAllowed = false)
    {
        gbusPortSettings s;
        // -1 marks a read that filled in nothing. Without it the default rate of 19200 would pass
        // for a stored one.
        s.baud = -1;
        readBusPortSettings(port->name, s, defaultsAllowed);
        return s;
    }

    isolatedEnvironment env;
    scriptedAnswers answers;
    deviceSimulator device;
    std::unique_ptr<gqlbusPort> port;
};
}

TEST_F(uplinkPortDialog, OpensOnThePortsSettingsAndOkAppliesAndStoresTheChoice)
{
    gbusPortSettings before;
    before.baud = 9600;
    before.address = 'A';
    before.userLevel = 3;
    // The last argument is the "Open" value: 0 stores the settings of a port that is closed. The
    // dialog must show them all the same.
    writeBusPortSettings(port->name, before, 0);

    CUplinkPortDialog dialog(*port);
    EXPECT_EQ(1, runModal(dialog, [&](gdialog& d) {
                  EXPECT_EQ("9600", combo(d, idRate)->currentText().toStdString());
                  EXPECT_TRUE(d.isChecked(idEightBits));
                  EXPECT_TRUE(d.isChecked(1346)) << "no parity";
                  EXPECT_TRUE(d.isChecked(1349)) << "one stop bit";
                  EXPECT_TRUE(d.isChecked(1351)) << "no flow control";
                  EXPECT_EQ("Surveillant", combo(d, idLevel)->currentText().toStdString());
                  // 'A' is 65, which is 4 * 16 + 1.
                  EXPECT_EQ("41", shownText(d, idAddress));
                  EXPECT_TRUE(d.isChecked(idHex));
                  EXPECT_FALSE(d.isChecked(idDecimal));
                  savePicture(d, "morvik-uplink-port-dialog.png");

                  combo(d, idRate)->setCurrentIndex(combo(d, idRate)->findText("4800"));
                  click(d, idEven);
                  click(d, idTwoStopBits);
                  click(d, idXonXoff);
                  // Index 1 gives user level 2, as `chosen` expects below: the index is one less
                  // than the level.
                  combo(d, idLevel)->setCurrentIndex(1);
                  // Lower case on purpose: 4b is 4 * 16 + 11 = 75, the character 'K'.
                  typeInto(lineEdit(d, idAddress), "4b");
                  d.runCommand(1);
              }));
    EXPECT_TRUE(answers.questions().empty());
    // The data bits are not set here because the dialog left them at eight, which is also the
    // default.
    gbusPortSettings chosen;
    chosen.baud = 4800;
    chosen.parity = 1;
    chosen.stopBits = 2;
    chosen.flow = 2;
    chosen.userLevel = 2;
    chosen.address = 'K';
    EXPECT_TRUE(port->isRunning());
    EXPECT_EQ(chosen, port->settings());
    // Read at the device's end, so it shows that the rate reached the line and not just the port
    // object.
    EXPECT_EQ(4800, device.lineSettings().baudRate);
    EXPECT_EQ(chosen, stored()) << "stored with \"Open\" 1";
}

TEST_F(uplinkPortDialog, ARateOutsideTheListShows19200)
{
    struct row {
        const char* name;
        int32_t storedRate; // 0: nothing stored
        const char* shown;
        const char* address;
    } rows[] = {
        {"a listed rate", 2400, "2400", "20"},
        {"a rate the list lacks", 57600, "19200", "20"},
        {"nothing stored: the fallback", 0, "19200", "30"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Both keys go, the port's own and the defaults, or a row would see what an earlier one
        // stored and the last row would not reach the fallback.
        gregistryKey(busPortKeyPath(port->name)).deleteKey();
        gregistryKey(busPortKeyPath(gstr(busPortDefaultsName))).deleteKey();
        if (r.storedRate) {
            gbusPortSettings s;
            s.baud = r.storedRate;
            // A blank is 32, shown as 20, while the fallback address shows as 30. The address thus
            // tells whether the stored settings were read, even where the rate is replaced by
            // 19200.
            s.address = ' ';
            writeBusPortSettings(port->name, s, 0);
        }
        CUplinkPortDialog dialog(*port);
        runModal(dialog, [&](gdialog& d) {
            EXPECT_EQ(r.shown, combo(d, idRate)->currentText().toStdString());
            EXPECT_EQ(r.address, shownText(d, idAddress));
        });
        EXPECT_FALSE(port->isRunning()) << "Cancel opens nothing";
    }
}

TEST_F(uplinkPortDialog, TheBaseButtonsAndTheSpinWorkOnTheAddress)
{
    {
        CUplinkPortDialog dialog(*port);
        runModal(dialog, [&](gdialog& d) {
            EXPECT_EQ("30", shownText(d, idAddress));
            click(d, idDecimal);
            EXPECT_EQ("48", shownText(d, idAddress));
            spin(d, true);
            EXPECT_EQ("49", shownText(d, idAddress)) << "the upper arrow increases";
            // 126 is the highest address, so the upper arrow must leave it unchanged instead of
            // going on to 127.
            pasteInto(lineEdit(d, idAddress), "126");
            spin(d, true);
            EXPECT_EQ("126", shownText(d, idAddress));
            click(d, idHex);
            EXPECT_EQ("7E", shownText(d, idAddress));
            // 0 lies below the range. A step down brings it to the lowest address, 32, shown as 20
            // in hexadecimal.
            pasteInto(lineEdit(d, idAddress), "0");
            spin(d, false);
            EXPECT_EQ("20", shownText(d, idAddress));
        });
    }
    // 1 stands for hexadecimal, the base clicked last. The fallback of -1 keeps a missing value
    // from passing for either base.
    EXPECT_EQ(1, gregistryKey::profileSection(gstr("Settings")).readInt(gstr("UplinkAddressHex"), -1))
        << "the base is stored when the dialog goes, Cancel or not";
}

TEST_F(uplinkPortDialog, OkRefusesAnAddressOutsideThePrintableCharacters)
{
    const std::string hexMessage = "Veuillez entrer une adresse QLBus hexadécimale entre 20 et 7E.";
    const std::string decimalMessage = "Veuillez entrer une adresse QLBus entre 32 et 126.";
    // 7F is 127 and 1F is 31, each just one outside the range. "0x41" and " 41" would be in range
    // if read leniently, so they check that only plain digits count. The accepted row has to be
    // last: it opens the port, and every refused row expects the port not to be running.
    struct row {
        const char* name;
        bool hex;
        const char* text;
        const std::string* message; // null: taken
    } rows[] = {
        {"above in hexadecimal", true, "7F", &hexMessage},
        {"below in hexadecimal", true, "1F", &hexMessage},
        {"empty", true, "", &hexMessage},
        {"a C prefix", true, "0x41", &hexMessage},
        {"a leading blank", true, " 41", &hexMessage},
        {"a digit out of the base", true, "7G", &hexMessage},
        {"above in decimal", false, "127", &decimalMessage},
        {"hexadecimal digits in decimal", false, "4B", &decimalMessage},
        {"the highest in decimal", false, "126", nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // An answer is queued only where a message is due. The questions add up over the rows, so
        // each row compares with the count taken before its dialog.
        if (r.message)
            answers.answer(messageAnswer::ok);
        const size_t asked = answers.questions().size();
        CUplinkPortDialog dialog(*port);
        runModal(dialog, [&](gdialog& d) {
            // The base comes first, because the base buttons convert whatever text is already in
            // the field.
            click(d, r.hex ? idHex : idDecimal);
            pasteInto(lineEdit(d, idAddress), r.text);
            d.runCommand(1);
            EXPECT_EQ(r.message == nullptr, d.ended());
            if (r.message) {
                QLineEdit* edit = lineEdit(d, idAddress);
                // For the empty row both sides are empty, so this says something only for the
                // other refused texts.
                EXPECT_EQ(edit->text(), edit->selectedText()) << "its text selected";
            }
        });
        const auto questions = answers.questions();
        // An ASSERT, as back() below needs at least one question.
        ASSERT_EQ(asked + (r.message ? 1 : 0), questions.size());
        if (r.message) {
            EXPECT_EQ(*r.message, cp1252ToUtf8(questions.back().text));
        }
        EXPECT_EQ(r.message == nullptr, port->isRunning());
    }
    EXPECT_EQ(126, port->settings().address);
}

TEST_F(uplinkPortDialog, APortThatCannotOpenKeepsWhatItHadAndTheDialogKeepsTheChoices)
{
    gbusPortSettings before;
    before.baud = 9600;
    before.address = 'A';
    writeBusPortSettings(port->name, before, 0);
    // With false as last argument a port stored as closed gives 0; with true, as used further
    // down, its settings are read and the result is 1.
    ASSERT_EQ(0, readBusPortSettings(port->name, before, false)) << "\"Open\" 0";

    // Another user of the line holds it.
    auto holder = std::make_unique<gqlbusPort>(port->name);
    gbusPortSettings other;
    ASSERT_EQ(1, holder->open(other, 0));

    // One answer for one failure: the second OK below must succeed without asking, and the count
    // after the dialog confirms it.
    answers.answer(messageAnswer::ok);
    CUplinkPortDialog dialog(*port);
    EXPECT_EQ(1, runModal(dialog, [&](gdialog& d) {
                  combo(d, idRate)->setCurrentIndex(combo(d, idRate)->findText("4800"));
                  click(d, idEven);
                  typeInto(lineEdit(d, idAddress), "4B");
                  d.runCommand(1);
                  EXPECT_FALSE(d.ended()) << "the dialog stays";
                  EXPECT_EQ("4800", combo(d, idRate)->currentText().toStdString());
                  EXPECT_TRUE(d.isChecked(idEven));
                  EXPECT_EQ("4B", shownText(d, idAddress));
                  EXPECT_FALSE(port->isRunning());
                  // These are the defaults, not the 9600 and 'A' written above: those are only in
                  // the registry, and this port object has never been opened.
                  EXPECT_EQ(gbusPortSettings(), port->settings()) << "the port's settings are those it had";
                  EXPECT_EQ(0, readBusPortSettings(port->name, before, false)) << "still \"Open\" 0";
                  ASSERT_EQ(1, readBusPortSettings(port->name, before, true));
                  EXPECT_EQ(9600, before.baud) << "nothing stored";

                  // Once the line is free, the same choices open it.
                  holder.reset();
                  d.runCommand(1);
                  EXPECT_TRUE(d.ended());
              }));
    ASSERT_EQ(1u, answers.questions().size());
    EXPECT_EQ("Impossible d'ouvrir le port série.", cp1252ToUtf8(answers.questions()[0].text));
    EXPECT_TRUE(port->isRunning());
    EXPECT_EQ(4800, device.lineSettings().baudRate);
    EXPECT_EQ(4800, stored().baud);
    EXPECT_EQ('K', stored().address);
}
