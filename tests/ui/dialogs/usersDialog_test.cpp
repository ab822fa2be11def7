// The accounts dialog and the new account dialog on real accounts and a real store: levels
// that stay at administrator, renames and duplicates, durations as typed and as shown, the
// refusal of durations that 32 bits of milliseconds cannot hold, deletions, new accounts and
// their passwords, and the copy that only OK puts in place.
#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "definition/gsignOnState.h"
#include "network/gsignOn.h"
#include "network/guser.h"
#include "platform/textcodec.h"
#include "support/unprivileged.h"
#include "ui/dialogs/newUserDialog.h"
#include "ui/dialogs/usersDialog.h"
#include "ui/windows/securityCommands.h"
#include "ui/windows/registerDialogFixture.h"

namespace {
using D = CUsersDialog;

// Box texts are compared as Windows-1252 bytes while the literals here are UTF-8, so expected
// messages go through this. Texts read back from Qt widgets are UTF-8 and are compared without it.
std::string cp1252(const char* utf8) { return utf8ToCp1252(utf8); }

// The built-in account's name as the list shows it.
const std::string builtIn = cp1252ToUtf8(builtInUserName);
const std::string duplicate = cp1252("Il y a déjà un usager avec ce nom.");
const std::string builtInUndeletable = cp1252("L'usager intégré ne peut pas être supprimé.");
const std::string thatIsYou = cp1252("C'est votre propre compte\u00a0: vous ne pouvez pas le supprimer.");
// The limit is what an unsigned 32-bit count of milliseconds holds: 4294967295 / 60000 gives 71582
// whole minutes, and 71582 = 1193 * 60 + 2.
const std::string tooLong =
    cp1252("La durée de poste ne peut pas dépasser 1193 heures et 2 minutes. Veuillez entrer une durée plus courte.");
// The bound falls between four and five characters: NewAccounts has "abcd" refused with this text
// and "abcde" taken.
const std::string tooShort = cp1252("Le mot de passe est trop court. Veuillez entrer au moins cinq caractères.");
// The name is joined in while the text is still UTF-8 and the whole is converted once, so it must
// be passed as UTF-8. A name already in Windows-1252 would be converted twice.
std::string reallyDelete(const char* name)
{
    return cp1252((std::string("Voulez-vous vraiment supprimer l'usager «\u00a0") + name + "\u00a0»\u00a0?").c_str());
}
const std::string minutesPastHour =
    cp1252("Les minutes de la durée de poste vont de 0 à 59. Veuillez compter les heures entières avec les heures.");

// Reads in binary so that two stores can be compared byte for byte. A file that cannot be opened
// gives an empty string rather than a failure.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test the same start: the built-in account, an administrator signed on here, an
// operator without a time limit and a supervisor with one. The dialog works on its own copy of the
// accounts, so tests read that copy through account() and the live table through userTable(); the
// two differ until OK.
struct usersDialog : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        loadUsers(gmachineBinding());
        add("Chef", userLevelAdministrator, 0, "secret");
        add("Marie", userLevelOperator, 0, "marie1");
        // 5400000 ms are 90 minutes, which the dialog shows as 1 hour and 30 minutes. Several
        // tests count on these two values.
        add("Paul", userLevelSupervisor, 5400000, "paul12");
        ASSERT_EQ(localSignOnResult::signedOn, signOnLocal(gstr("Chef"), gstr("secret")));
        ASSERT_TRUE(saveUsers());
        // Read after saveUsers(), so it holds the accounts entered above. A later difference then
        // comes from the dialog and not from the set-up.
        storedBefore = fileBytes(userStorePath());
        // Both counts are taken after the sign-on, so that what the sign-on itself journals and
        // sends is left out of what the tests look at.
        journaledBefore = journal.lines().size();
        sentBefore = journal.links.entries().size();
    }
    void TearDown() override
    {
        // The sign-on goes first because the account signed on is a record of the table; clearing
        // the table before would leave the sign-on pointing at a record that is gone.
        resetSignOn();
        localSecurityLevels().userLevel = userLevelNone;
        userTable().clearAll();
        QCoreApplication::processEvents();
        registryClose();
    }
    // The name and the password are stored as the bytes given, without conversion, so plain ASCII
    // is what fits here. The duration is in milliseconds, with 0 for no automatic sign-off.
    static guser* add(const char* name, int32_t level, uint32_t duration, const char* password)
    {
        auto* u = new guser(false);
        u->name = gstr(name);
        u->level = level;
        u->sessionDuration = duration;
        u->setPassword(gstr(password));
        EXPECT_TRUE(userTable().enter(u));
        return u;
    }

    static QListWidget* list(gdialog& d) { return qobject_cast<QListWidget*>(d.item(D::idUsers)); }
    static std::vector<std::string> lines(gdialog& d)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list(d)->count(); ++i)
            out.push_back(list(d)->item(i)->text().toStdString());
        return out;
    }
    // The match is exact, letter case and blanks included, so "Marie" does not find "MARIE". A
    // missing name records a failure and gives -1, which callers have to survive.
    static int row(gdialog& d, const char* name)
    {
        const auto all = lines(d);
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == name)
                return static_cast<int>(i);
        ADD_FAILURE() << name << " not listed";
        return -1;
    }
    // The operator clicks the line.
    static void select(gdialog& d, const char* name)
    {
        // For a name that is not listed, item(-1) gives null and the assert leaves this helper;
        // the calling test goes on, with the failure recorded.
        QListWidget* l = list(d);
        QListWidgetItem* line = l->item(row(d, name));
        ASSERT_NE(nullptr, line);
        // The line's rectangle is relative to the visible part of the list, so the line is
        // scrolled into view before its centre is computed. The click goes to the viewport, which
        // is the widget that takes the mouse in a Qt list.
        l->scrollToItem(line);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(line).center());
    }
    // The operator moves to the line with the arrow keys.
    static void stepTo(gdialog& d, const char* name)
    {
        // Goes one line at a time, so the accounts in between are chosen on the way. From Marie to
        // the built-in account the first Up lands on Chef, and that step already makes the dialog
        // take over what was typed for Marie.
        QListWidget* l = list(d);
        const int wanted = row(d, name);
        l->setFocus();
        while (l->currentRow() != wanted) {
            const int before = l->currentRow();
            QTest::keyClick(l, l->currentRow() < wanted ? Qt::Key_Down : Qt::Key_Up);
            // A key that moves nothing means the end of the list or a refused move, and without
            // this check the loop would not end. It also stops the search for an unlisted name:
            // wanted is -1, so Up is pressed until row 0 and then once more.
            ASSERT_NE(before, l->currentRow()) << "the arrow keys stop short of " << name;
        }
    }
    // Gives the highlighted line, which may differ from the name edit while a typed name has not
    // been taken. Without a current line the result is an empty string.
    static std::string selected(gdialog& d)
    {
        return list(d)->currentItem() ? list(d)->currentItem()->text().toStdString() : std::string();
    }
    static QComboBox* level(gdialog& d) { return qobject_cast<QComboBox*>(d.item(D::idLevel)); }
    // Qt ignores click() on a disabled button, so a test that clicks one sees no effect rather
    // than an error.
    static void click(gdialog& d, uint32_t id) { qobject_cast<QAbstractButton*>(d.item(id))->click(); }
    // A click on the upper or the lower arrow.
    static void spin(gdialog& d, uint32_t id, bool up)
    {
        // The two arrows are one widget, so the half hit decides the direction: one pixel below
        // the top edge for up, just above the bottom edge for down, halfway across in both cases.
        QWidget* arrows = d.item(id);
        QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, up ? 1 : arrows->height() - 2));
    }
    static const guser* account(gdialog& d, const char* name)
    {
        // Looks in the dialog's copy and not in the live table, with the name given as UTF-8. The
        // cast is unchecked, so d has to be the accounts dialog and not one opened from it.
        return static_cast<CUsersDialog&>(d).accounts().find(gstr(cp1252(name).c_str()));
    }
    // The box texts in the order they were asked, as Windows-1252 bytes, to be compared with the
    // constants above.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto& q : answers.questions())
            texts.push_back(q.text);
        return texts;
    }
    // The new account dialog, opened by "&Nouveau...", acted on by the test.
    static void withNewUserDialog(gdialog& users, const std::function<void(gdialog&)>& act)
    {
        // The dialog opens and closes inside the click below, so the hook has to be in place
        // before it. The lambda may hold references to locals because it has run by the time
        // click() returns.
        gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& inner) {
            act(inner);
            // A refused entry leaves the inner dialog open, and a test may also just look at it.
            // Command 2 then cancels it, so that the click can return without creating an account.
            if (!inner.ended())
                inner.runCommand(2);
        });
        click(users, D::idNew);
        gdialog::setModalHook(previous);
    }
    // A second call replaces what the edits held: NewAccounts fills them twice and still expects
    // the name once.
    static void fillNewUser(gdialog& d, const char* name, const char* password, const char* verification)
    {
        pasteInto(lineEdit(d, CNewUserDialog::idName), name);
        pasteInto(lineEdit(d, CNewUserDialog::idPassword), password);
        pasteInto(lineEdit(d, CNewUserDialog::idVerification), verification);
    }

    // The texts journaled since the set-up's sign-on, without their kind, date and time.
    std::vector<std::string> journaled() const
    {
        const std::vector<std::string> lines = journal.lines();
        std::vector<std::string> texts;
        for (size_t i = journaledBefore; i < lines.size(); ++i)
            texts.push_back(lines[i].substr(lines[i].find(" - ") + 3));
        // Cuts at the first " - ", which ends the prefix; a later one would belong to the text and
        // stays.
        return texts;
    }

    // Declared first so that it is built before the journal and the answers and destroyed after
    // them.
    isolatedEnvironment env;
    testJournal journal;
    scriptedAnswers answers;
    std::string storedBefore;
    size_t journaledBefore = 0;
    size_t sentBefore = 0;
};
}

TEST_F(usersDialog, AdministratorsKeepTheirLevel)
{
    CUsersDialog dialog;
    runModal(dialog, [&](gdialog& d) {
        EXPECT_EQ((std::vector<std::string>{builtIn, "Chef", "Marie", "Paul"}), lines(d)) << "sorted, letter case aside";
        // The dialog opens with its first line chosen, so the fields hold an account before the
        // operator touches the list.
        EXPECT_EQ(0, list(d)->currentRow());
        struct rowCase {
            const char* name;
            // An index into the level list, from 0 for no level through operator and supervisor to
            // 3 for administrator. The same indices are used further down to set a level.
            int shownLevel;
            bool levelEnabled;
        } rows[] = {
            {builtIn.c_str(), 3, false}, // the built-in account
            {"Chef", 3, false},          // the user signed on here
            {"Marie", 1, true},
            {"Paul", 2, true},
        };
        for (const rowCase& r : rows) {
            SCOPED_TRACE(r.name);
            select(d, r.name);
            EXPECT_EQ(r.name, shownText(d, D::idName));
            EXPECT_EQ(r.shownLevel, level(d)->currentIndex());
            EXPECT_EQ(r.levelEnabled, enabled(d, D::idLevel));
            // The label follows the combo box, so that the two are greyed together.
            EXPECT_EQ(r.levelEnabled, enabled(d, D::idLevelLabel));
        }
        EXPECT_EQ("Administrateur", level(d)->itemText(3).toStdString());
    });
}

// A click on a line and the arrow keys choose alike: the fields show the line highlighted, and
// Supprimer and a rename act on it, not on the account shown before.
TEST_F(usersDialog, AClickAndTheArrowKeysChooseTheHighlightedAccount)
{
    using move = void (*)(gdialog&, const char*);
    // One scenario is run with both ways of moving, through a pointer to the helper. Since the
    // helpers share a signature, a third way would take one more row.
    const struct {
        const char* how;
        move to;
    } ways[] = {{"a click", select}, {"the arrow keys", stepTo}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // Made anew for each way. The first pass ends without OK, so its rename and its deletion
        // are dropped with its copy, and the second pass finds Marie and Paul again.
        CUsersDialog dialog;
        runModal(dialog, [&](gdialog& d) {
            way.to(d, "Paul");
            EXPECT_EQ("Paul", selected(d));
            EXPECT_EQ("Paul", shownText(d, D::idName));
            EXPECT_EQ("1", shownText(d, D::idHours));
            EXPECT_EQ("30", shownText(d, D::idMinutes));
            EXPECT_EQ("Paul", std::string(static_cast<CUsersDialog&>(d).currentAccount()->name.c_str()));

            way.to(d, "Marie");
            // Typing alone renames nothing: the name is taken when another line is chosen. The
            // checks after the next move make sure that it lands on Marie's record and not on the
            // one moved to.
            typeInto(lineEdit(d, D::idName), "Marion");
            way.to(d, builtIn.c_str());
            EXPECT_EQ(builtIn, shownText(d, D::idName));
            EXPECT_NE(nullptr, account(d, "Marion")) << "the rename went to the account it was typed over";
            EXPECT_NE(nullptr, account(d, builtIn.c_str()));

            way.to(d, "Paul");
            // The answer is queued before the click because the box is asked and answered inside
            // it.
            answers.answer(messageAnswer::yes);
            click(d, D::idDelete);
            EXPECT_EQ(nullptr, account(d, "Paul"));
            EXPECT_EQ((std::vector<std::string>{builtIn, "Chef", "Marion"}), lines(d));
        });
    }
    // One question for each way of moving: the renames and the moves between lines ask nothing.
    EXPECT_EQ((std::vector<std::string>{reallyDelete("Paul"), reallyDelete("Paul")}), messages());
}

TEST_F(usersDialog, RenamesAndDuplicateNames)
{
    CUsersDialog dialog;
    runModal(dialog, [&](gdialog& d) {
        // Only the letter case differs: another name.
        select(d, "Marie");
        // The list sorts without regard to letter case but names are told apart by it, so this is
        // a rename and not a duplicate of the account's own name.
        typeInto(lineEdit(d, D::idName), "MARIE");
        select(d, "Paul");
        EXPECT_EQ("Paul", selected(d));
        EXPECT_NE(nullptr, account(d, "MARIE"));
        EXPECT_EQ(nullptr, account(d, "Marie"));

        // A name another account holds: refused, the entry kept selected and its name edit ready.
        answers.answer(messageAnswer::ok);
        // The name is checked when the line is left, so the box appears during the click on MARIE,
        // and the choice goes back to Paul with the refused text still in the edit.
        typeInto(lineEdit(d, D::idName), "Chef");
        select(d, "MARIE");
        EXPECT_EQ((std::vector<std::string>{duplicate}), messages());
        EXPECT_EQ("Paul", selected(d));
        EXPECT_EQ("Chef", shownText(d, D::idName));
        // All four letters of "Chef" are selected, so that typing replaces the refused name
        // straight away.
        EXPECT_EQ(4, lineEdit(d, D::idName)->selectedText().size());
        EXPECT_NE(nullptr, account(d, "Paul"));

        // Blanks are part of a name; an emptied edit keeps the name.
        typeInto(lineEdit(d, D::idName), " Paul ");
        select(d, "MARIE");
        EXPECT_NE(nullptr, account(d, " Paul "));
        // Leaving with an empty name is no error: the account stays MARIE and no box is shown,
        // which the single question counted at the end confirms.
        typeInto(lineEdit(d, D::idName), "");
        select(d, " Paul ");
        EXPECT_NE(nullptr, account(d, "MARIE"));
        EXPECT_EQ(" Paul ", shownText(d, D::idName));
    });
    EXPECT_EQ(1u, answers.questions().size());
}

// What is typed in the hours and minutes, what is stored, and what shows the next time.
TEST_F(usersDialog, SessionDurations)
{
    struct rowCase {
        const char* what;
        const char* hours;
        const char* minutes;
        // Points at one of the constants above, not at a copy, because the test compares the
        // addresses to know which field is at fault.
        const std::string* refusal; // null: taken
        // For a refused row this is the 1 hour 30 typed afterwards to get out of the refusal, not
        // something made of the refused entry. For the others it is (hours * 60 + minutes) *
        // 60000: 2 and 59 give 179 minutes, or 10740000.
        uint32_t stored;
        const char* shownHours;
        const char* shownMinutes;
    } rows[] = {
        {"an hour and a half", "1", "30", nullptr, 5400000, "1", "30"},
        {"nothing: no automatic sign-off", "0", "0", nullptr, 0, "", ""},
        {"empty edits", "", "", nullptr, 0, "", ""},
        {"the last minute of an hour", "2", "59", nullptr, 10740000, "2", "59"},
        {"minutes above 59: refused, not stored as more hours", "2", "99", &minutesPastHour, 5400000, "1", "30"},
        {"minutes take two digits", "0", "99999", &minutesPastHour, 5400000, "1", "30"},
        {"the longest 32 bits of milliseconds hold", "1193", "2", nullptr, 4294920000u, "1193", "2"},
        {"a minute more wraps: refused", "1193", "3", &tooLong, 5400000, "1", "30"},
        {"the spin button's last hour", "9999", "0", &tooLong, 5400000, "1", "30"},
    };
    // The rows share one live table and each ends with OK, so Paul starts a row with the duration
    // the row before left him. The edits are overwritten each time, so the order of the rows does
    // not matter.
    for (const rowCase& r : rows) {
        SCOPED_TRACE(r.what);
        const bool refused = r.refusal != nullptr;
        if (refused)
            answers.answer(messageAnswer::ok);
        // Counts the questions asked so far, not the answers queued, so the answer queued just
        // above does not shift it.
        const size_t asked = answers.questions().size();
        CUsersDialog dialog;
        runModal(dialog, [&](gdialog& d) {
            select(d, "Paul");
            // At the upper limit, 1193 and 2 make 71582 minutes, or 4294920000 ms, which fits. One
            // minute more makes 4294980000, past 4294967295, and 32 bits would keep just 12704 ms
            // of it.
            typeInto(lineEdit(d, D::idHours), r.hours);
            typeInto(lineEdit(d, D::idMinutes), r.minutes);
            select(d, "Marie");
            EXPECT_EQ(refused ? "Paul" : "Marie", selected(d));
            if (refused) {
                EXPECT_EQ(*r.refusal, answers.questions().back().text);
                // A duration that is too long is blamed on the hours and a minute count above 59
                // on the minutes. The field at fault comes back with its whole text selected.
                const uint32_t wrongField = r.refusal == &tooLong ? D::idHours : D::idMinutes;
                EXPECT_EQ(shownText(d, wrongField), lineEdit(d, wrongField)->selectedText().toStdString());
                answers.answer(messageAnswer::ok);
                // Trying to leave again without a correction asks the same question again, which
                // is why a refused row needs a second answer and counts two questions.
                select(d, "Marie"); // refused again: nothing changed meanwhile
                typeInto(lineEdit(d, D::idHours), "1");
                typeInto(lineEdit(d, D::idMinutes), "30");
                select(d, "Marie");
            }
            EXPECT_EQ(r.stored, account(d, "Paul")->sessionDuration);
            // Coming back to Paul shows the fields rebuilt from the stored value: 0 and 0 typed
            // are stored as 0 and come back as two empty edits.
            select(d, "Paul");
            EXPECT_EQ(r.shownHours, shownText(d, D::idHours));
            EXPECT_EQ(r.shownMinutes, shownText(d, D::idMinutes));
            d.runCommand(1);
        });
        // Looked up again in the live table after OK, since a record found before OK need not be
        // the one in place now.
        EXPECT_EQ(r.stored, userTable().find(gstr("Paul"))->sessionDuration);
        EXPECT_EQ(asked + (refused ? 2 : 0), answers.questions().size());
    }
}

TEST_F(usersDialog, HoursTakeFourDigitsAndTheSpinButtonsKeepTheirRanges)
{
    CUsersDialog dialog;
    runModal(dialog, [&](gdialog& d) {
        select(d, "Marie");
        // The fifth digit is dropped as it is typed, so the edit holds 1234 and not an error.
        typeInto(lineEdit(d, D::idHours), "12345");
        EXPECT_EQ("1234", shownText(d, D::idHours));
        typeInto(lineEdit(d, D::idHours), "9999");
        // The hours stop at both ends, 9999 and 0, whereas the minutes below wrap from 59 to 0 and
        // back without touching the hours.
        spin(d, D::idHoursSpin, true);
        EXPECT_EQ("9999", shownText(d, D::idHours));
        typeInto(lineEdit(d, D::idHours), "0");
        spin(d, D::idHoursSpin, false);
        EXPECT_EQ("0", shownText(d, D::idHours));
        // Minutes go round.
        typeInto(lineEdit(d, D::idMinutes), "59");
        spin(d, D::idMinutesSpin, true);
        EXPECT_EQ("0", shownText(d, D::idMinutes));
        spin(d, D::idMinutesSpin, false);
        EXPECT_EQ("59", shownText(d, D::idMinutes));
    });
}

TEST_F(usersDialog, Deletions)
{
    CUsersDialog dialog;
    runModal(dialog, [&](gdialog& d) {
        struct refusal {
            const char* name;
            // A reference is enough because both messages are constants of the file and outlive
            // the table.
            const std::string& message;
        } refusals[] = {{builtIn.c_str(), builtInUndeletable}, {"Chef", thatIsYou}};
        for (const refusal& r : refusals) {
            SCOPED_TRACE(r.name);
            answers.answer(messageAnswer::ok);
            select(d, r.name);
            click(d, D::idDelete);
            EXPECT_EQ(r.message, answers.questions().back().text);
            EXPECT_NE(nullptr, account(d, r.name));
            // A refusal leaves the line chosen, so the operator does not lose his place.
            EXPECT_EQ(r.name, selected(d));
        }
        // Supprimer asks first: Non keeps the account.
        select(d, "Paul");
        answers.answer(messageAnswer::no);
        click(d, D::idDelete);
        EXPECT_EQ(reallyDelete("Paul"), answers.questions().back().text);
        EXPECT_EQ(messageStyle::yesNo | messageStyle::iconQuestion, answers.questions().back().style);
        EXPECT_NE(nullptr, account(d, "Paul"));
        EXPECT_EQ("Paul", selected(d));
        // The last line gone, the new last one is selected and shown.
        answers.answer(messageAnswer::yes);
        // Paul was on row 3, the last one. With three lines left there is no row 3, so the choice
        // falls back to row 2, Marie.
        click(d, D::idDelete);
        EXPECT_EQ((std::vector<std::string>{builtIn, "Chef", "Marie"}), lines(d));
        EXPECT_EQ("Marie", selected(d));
        EXPECT_EQ("Marie", shownText(d, D::idName));
        EXPECT_EQ(nullptr, account(d, "Paul"));
        // Elsewhere, the line that took its place.
        select(d, "Chef");
        // An account's own name must not count as a duplicate of itself; if it did, leaving the
        // line would ask a question and the total at the end would be 6.
        typeInto(lineEdit(d, D::idName), "Chef"); // unchanged name, typed again
        select(d, builtIn.c_str());
        answers.answer(messageAnswer::ok);
        click(d, D::idDelete);
        select(d, "Chef");
        EXPECT_EQ("Chef", selected(d));
    });
    // Two refusals, one Non, one Oui and the second refusal for the built-in account.
    EXPECT_EQ(5u, answers.questions().size());
}

TEST_F(usersDialog, NewAccounts)
{
    struct rowCase {
        const char* what;
        const char* name;
        const char* password; // UTF-8, as typed
        const char* verification;
        const std::string* message; // null: created
    } rows[] = {
        {"a name taken", "Marie", "abcdef", "abcdef", &duplicate},
        {"a short password", "Jean", "abcd", "abcd", &tooShort},
        {"blanks kept in the name", " Jean ", "abcde", "abcde", nullptr},
        {"a password beyond ASCII", "Zo\xc3\xa9", "\xc3\xa9t\xc3\xa9\xe2\x82\xac!", "\xc3\xa9t\xc3\xa9\xe2\x82\xac!", nullptr},
    };
    // The refused rows come first, while the list still has its four lines. The rows that create
    // an account end with OK, so the live table grows for the rows after them.
    for (const rowCase& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.message)
            answers.answer(messageAnswer::ok);
        CUsersDialog dialog;
        runModal(dialog, [&](gdialog& d) {
            withNewUserDialog(d, [&](gdialog& n) {
                EXPECT_FALSE(enabled(n, 1));
                // Name and password alone are not enough: OK stays disabled while the verification
                // is empty.
                fillNewUser(n, r.name, r.password, "");
                EXPECT_FALSE(enabled(n, 1)) << "until the three edits hold text";
                fillNewUser(n, r.name, r.password, r.verification);
                EXPECT_TRUE(enabled(n, 1));
                n.runCommand(1);
                // A refusal keeps the dialog open with its fields as typed. The helper then
                // cancels it.
                EXPECT_EQ(r.message == nullptr, n.ended());
                if (r.message) {
                    EXPECT_EQ(*r.message, answers.questions().back().text);
                    EXPECT_EQ(r.password, shownText(n, CNewUserDialog::idPassword)) << "kept as typed";
                }
            });
            if (r.message) {
                EXPECT_EQ(4u, lines(d).size());
                return;
            }
            EXPECT_EQ(r.name, selected(d));
            EXPECT_EQ(r.name, shownText(d, D::idName));
            // A new account starts without any level and without a time limit, and it is the line
            // chosen in the list.
            EXPECT_EQ(0, level(d)->currentIndex()) << "Aucune";
            EXPECT_EQ("", shownText(d, D::idHours));
            const guser* made = account(d, r.name);
            ASSERT_NE(nullptr, made);
            // The digest the link computes: the salt, the account's word, the Windows-1252 bytes.
            const std::string bytes = cp1252(r.password);
            uint8_t expected[guser::digestSize];
            // The word is read from the new record because the digest depends on it. In
            // Windows-1252 the accented password is 5 bytes where UTF-8 takes 9, so a digest of
            // the UTF-8 bytes would differ and the comparison would fail.
            digestWithWords(userSalt(), made->digestWord, bytes.data(), static_cast<int32_t>(bytes.size()), expected);
            EXPECT_EQ(0, std::memcmp(expected, made->digest, guser::digestSize));
            d.runCommand(1);
        });
        if (!r.message) {
            EXPECT_NE(nullptr, userTable().find(gstr(cp1252(r.name).c_str())));
        }
    }
}

// Everything done in the dialog is done to the copy: Cancel leaves the table and the store.
TEST_F(usersDialog, CancelDropsEveryChange)
{
    // Kept to compare addresses after Cancel: finding the very same record shows that the live
    // table was not swapped for a copy.
    const guser* marie = userTable().find(gstr("Marie"));
    uint8_t marieDigest[guser::digestSize];
    // The bytes are copied out because the pointer alone would show a changed digest on both sides
    // of the comparison.
    std::memcpy(marieDigest, marie->digest, sizeof marieDigest);
    CUsersDialog dialog;
    runModal(dialog, [&](gdialog& d) {
        withNewUserDialog(d, [&](gdialog& n) {
            fillNewUser(n, "Jean", "abcdef", "abcdef");
            n.runCommand(1);
        });
        select(d, "Paul");
        answers.answer(messageAnswer::yes);
        click(d, D::idDelete);
        select(d, "Marie");
        // The password dialog also runs inside the click that opens it, so its hook is set just
        // before and the earlier one put back just after.
        gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& p) {
            pasteInto(lineEdit(p, 1057), "nouveau");
            pasteInto(lineEdit(p, 1059), "nouveau");
            p.runCommand(1);
        });
        click(d, D::idChangePassword);
        gdialog::setModalHook(previous);
        // The new password is in the copy as soon as the inner dialog is accepted, before the
        // accounts dialog itself is closed.
        EXPECT_TRUE(account(d, "Marie")->hasPassword(gstr("nouveau")));
        typeInto(lineEdit(d, D::idName), "Mariette");
        // Choosing another line makes the copy take the new name, so Cancel has a real rename to
        // drop.
        select(d, "Chef");
        d.runCommand(2);
    });
    EXPECT_EQ(4, userTable().countEntries());
    EXPECT_EQ(marie, userTable().find(gstr("Marie")));
    EXPECT_EQ(0, std::memcmp(marieDigest, marie->digest, sizeof marieDigest));
    EXPECT_NE(nullptr, userTable().find(gstr("Paul")));
    EXPECT_EQ(nullptr, userTable().find(gstr("Jean")));
    EXPECT_EQ(storedBefore, fileBytes(userStorePath()));
    EXPECT_TRUE(journaled().empty()) << "nothing changed, nothing journaled";
}

// OK puts the copy in place and saves it; the user signed on goes on with the new record.
TEST_F(usersDialog, OkPutsTheCopyInPlaceAndSaves)
{
    CUsersDialog dialog;
    const int64_t result = runModal(dialog, [&](gdialog& d) {
        // Renames the very account that is signed on, the hard case for OK: the sign-on has to
        // move to the new record and take the new name with it.
        select(d, "Chef");
        typeInto(lineEdit(d, D::idName), "Patron");
        select(d, "Marie");
        level(d)->setCurrentIndex(2);
        gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& p) {
            // Typed as UTF-8 here and checked further down as the single byte e9, the Windows-1252
            // form in which passwords are digested.
            pasteInto(lineEdit(p, 1057), "renouvel\xc3\xa9");
            pasteInto(lineEdit(p, 1059), "renouvel\xc3\xa9");
            p.runCommand(1);
        });
        click(d, D::idChangePassword);
        gdialog::setModalHook(previous);
        select(d, "Paul");
        answers.answer(messageAnswer::yes);
        click(d, D::idDelete);
        d.runCommand(1);
    });
    EXPECT_EQ(1, result);
    EXPECT_NE(storedBefore, fileBytes(userStorePath()));
    {
        // Who is signed on is read under its lock, as other threads use it too. The block frees
        // the lock before the sign-on is reset below.
        gmutexLock hold(localSecurityLevels().signOnLock);
        ASSERT_NE(nullptr, signedOnAccount());
        EXPECT_EQ(userTable().find(gstr("Patron")), signedOnAccount());
        EXPECT_EQ(userLevelAdministrator, signedOnAccount()->level);
        EXPECT_STREQ("Patron", localSecurityLevels().userName.c_str());
    }
    // As the store has it.
    resetSignOn();
    // Emptying the table and loading it again makes the checks below read what was written to the
    // store, not what was left in memory.
    userTable().clearAll();
    loadUsers(gmachineBinding());
    // The built-in account, Patron and Marie; Paul was deleted.
    ASSERT_EQ(3, userTable().countEntries());
    const guser* marie = userTable().find(gstr("Marie"));
    ASSERT_NE(nullptr, marie);
    EXPECT_EQ(userLevelSupervisor, marie->level);
    EXPECT_TRUE(marie->hasPassword(gstr("renouvel\xe9")));
    ASSERT_NE(nullptr, userTable().find(gstr("Patron")));
    EXPECT_EQ(userLevelAdministrator, userTable().find(gstr("Patron"))->level);
    EXPECT_EQ(nullptr, userTable().find(gstr("Paul")));
}

// A store that cannot be written is told in a box once the sign-on lock is free: followers link
// and sessions read who is signed on while the operator reads it.
TEST_F(usersDialog, AFailedSaveIsShownWithTheSignOnLockFree)
{
    // Stands in for the scripted answers while it lives: it puts itself in place when built and
    // gives the place back when destroyed, so a box shown in between is answered with OK and its
    // text kept.
    struct lockWatch : messagePresenter {
        messagePresenter* const previous = install(this);
        ~lockWatch() override { install(previous); }
        messageAnswer show(const char* text, uint32_t) override
        {
            texts.emplace_back(text);
            // As a link session's thread takes it.
            std::thread session([this] {
                gmutex& lock = localSecurityLevels().signOnLock;
                lockFree = lock.try_lock();
                if (lockFree)
                    lock.unlock();
            });
            session.join();
            return messageAnswer::ok;
        }
        std::vector<std::string> texts;
        bool lockFree = false;
    };
    const std::string folder = registryConfigFolder();
    // Mode 0500 lets the folder be read and entered but not written, so the store cannot be saved
    // there. Root is not held back by the mode, hence the unprivileged run.
    ASSERT_EQ(0, chmod(folder.c_str(), 0500));
    {
        lockWatch watch;
        CUsersDialog dialog;
        EXPECT_TRUE(runAsUnprivileged([&] {
            // The dialog still ends with 1: a failed save is reported but does not undo OK, and
            // the new level is in use.
            EXPECT_EQ(1, runModal(dialog, [&](gdialog& d) {
                          select(d, "Marie");
                          level(d)->setCurrentIndex(2);
                          d.runCommand(1);
                      }));
        }));
        // Asserted and not just expected, because the next line reads the first text.
        ASSERT_EQ(1u, watch.texts.size());
        EXPECT_NE(std::string::npos, watch.texts[0].find(cp1252("n'ont pas pu être enregistrées")));
        EXPECT_TRUE(watch.lockFree) << "the box waited for the operator inside the sign-on lock";
    }
    // Gives the folder its write permission back, without which the files in it could not be
    // removed.
    ASSERT_EQ(0, chmod(folder.c_str(), 0700));
    EXPECT_EQ(storedBefore, fileBytes(userStorePath()));
    EXPECT_EQ(userLevelSupervisor, userTable().find(gstr("Marie"))->level) << "kept in memory";
}

// An account that signed on from elsewhere while the dialog was open and that the dialog
// deleted is signed off at OK, rather than left on a record that no longer exists.
TEST_F(usersDialog, AnAccountDeletedWhileSignedOnIsSignedOff)
{
    CUsersDialog dialog;
    runModal(dialog, [&](gdialog& d) {
        select(d, "Paul");
        answers.answer(messageAnswer::yes);
        // Paul leaves the copy but not the live table, which is why he can still be found there
        // and signed on just below.
        click(d, D::idDelete);
        {
            // Held for the sign-on alone. The block ends before OK is run on the same thread.
            gmutexLock hold(localSecurityLevels().signOnLock);
            ASSERT_TRUE(signOn(*userTable().find(gstr("Paul")), nullptr, false, gstr("Paul")));
        }
        d.runCommand(1);
    });
    EXPECT_FALSE(isSignedOn());
}

// The next shift reads in the journal, and the consoles that follow this one with it, every
// account OK created, deleted or changed, and who did it.
TEST_F(usersDialog, OkJournalsEachAccountChangeWithWhoMadeIt)
{
    CUsersDialog dialog;
    runModal(dialog, [&](gdialog& d) {
        withNewUserDialog(d, [&](gdialog& n) {
            fillNewUser(n, "Jean", "abcdef", "abcdef");
            n.runCommand(1);
        });
        // No line is chosen first: a new account is the selected one, so the level and the 8 hours
        // go to Jean.
        level(d)->setCurrentIndex(1);
        typeInto(lineEdit(d, D::idHours), "8");
        select(d, "Paul");
        answers.answer(messageAnswer::yes);
        click(d, D::idDelete);
        select(d, "Marie");
        typeInto(lineEdit(d, D::idName), "Mariette");
        level(d)->setCurrentIndex(2);
        // OK follows with no other line chosen, so it has to take what is still in the fields
        // itself. The hours are empty, which gives 0 hours 45.
        typeInto(lineEdit(d, D::idMinutes), "45");
        d.runCommand(1);
    });
    std::vector<std::string> texts = journaled();
    // Sorted so that the check does not depend on the order in which the changes are journaled.
    // Journal lines are compared as UTF-8, unlike the box texts.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ((std::vector<std::string>{
                  "Autorisation de l'usager «\u00a0Mariette\u00a0» changée par Chef\u00a0: «\u00a0Surveillant\u00a0» "
                  "(avant\u00a0: «\u00a0Opérateur\u00a0»)",
                  "Durée de poste de l'usager «\u00a0Mariette\u00a0» changée par Chef\u00a0: 0\u00a0h\u00a045 "
                  "(avant\u00a0: illimitée)",
                  "Usager «\u00a0Jean\u00a0» créé par Chef\u00a0: autorisation «\u00a0Opérateur\u00a0», durée de poste "
                  "8\u00a0h\u00a000",
                  "Usager «\u00a0Marie\u00a0» renommé «\u00a0Mariette\u00a0» par Chef",
                  "Usager «\u00a0Paul\u00a0» supprimé par Chef",
              }),
              texts);
    // Each journaled text makes one entry for the links: five here.
    EXPECT_EQ(sentBefore + texts.size(), journal.links.entries().size()) << "sent to the consoles that follow this one";
}

TEST_F(usersDialog, Pictures)
{
    CUsersDialog dialog;
    runModal(dialog, [&](gdialog& d) {
        // Paul has both hours and minutes to show, so no field is left blank in the picture.
        select(d, "Paul");
        savePicture(d, "morvik-users-164.png");
        withNewUserDialog(d, [&](gdialog& n) {
            fillNewUser(n, "Jean", "abcdef", "abcdef");
            savePicture(n, "morvik-new-user-206.png");
        });
    });
}

// "&Usagers...", "&Privilèges..." and "&Réseau..." open their dialogs, and only for an
// administrator signed on here.
TEST_F(usersDialog, TheSecurityCommandsAreAnAdministratorsOnly)
{
    gcommandTarget frame;
    bindSecurityCommands(frame);
    // Asks the way a menu does before it opens: the command is sent with the update code and the
    // answer is read from the ui object. The inner expectation makes sure that the frame handles
    // the command at all.
    const auto enabledNow = [&](uint32_t id) {
        gcommandUi ui;
        ui.id = id;
        EXPECT_TRUE(frame.OnCmdMsg(id, gcommandCode::update, &ui));
        return ui.enabled;
    };
    struct rowCase {
        uint32_t id;
        const char* caption;
    } rows[] = {
        {idUserAccounts, "Usagers"},
        {idUserPrivileges, "Privilèges d'usagers"},
        {idNetworkSecurity, "Sécurité de réseau"},
    };
    for (const rowCase& r : rows) {
        SCOPED_TRACE(r.caption);
        EXPECT_TRUE(enabledNow(r.id));
        // Starts empty for each row, so a command that opens no dialog fails on the caption
        // instead of passing with the one before.
        std::string caption;
        gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
            caption = d.qwidget()->windowTitle().toStdString();
            d.runCommand(2);
        });
        EXPECT_TRUE(frame.OnCmdMsg(r.id, gcommandCode::run, nullptr));
        gdialog::setModalHook(previous);
        EXPECT_EQ(r.caption, caption);
    }
    // Below the level they stay enabled: run, they say which level they need.
    ASSERT_EQ(localSignOnResult::signedOn, signOnLocal(gstr("Paul"), gstr("paul12")));
    for (const rowCase& r : rows)
        EXPECT_TRUE(enabledNow(r.id)) << r.caption;
    signOff(nullptr, nullptr);
    for (const rowCase& r : rows)
        EXPECT_TRUE(enabledNow(r.id)) << r.caption;
}
