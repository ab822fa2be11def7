// The password dialogs on real accounts: which new passwords they take and with what message
// they refuse the others, the old password checked first, the digest word kept, OK only while
// every edit holds text, and the main window's command that runs dialog 165.
#include <algorithm>
#include <cstring>
#include <string>

#include <QWidget>

#include "definition/gsignOnState.h"
#include "network/gsignOn.h"
#include "network/guser.h"
#include "ui/qt/window.h"
#include "ui/dialogs/changePasswordDialog.h"
#include "ui/dialogs/newPasswordDialog.h"
#include "ui/windows/passwordCommand.h"
#include "ui/windows/registerDialogFixture.h"

namespace {
constexpr uint32_t idOld = CChangePasswordDialog::idOldPassword;
constexpr uint32_t idNew = CChangePasswordDialog::idNewPassword;
constexpr uint32_t idVerify = CChangePasswordDialog::idVerification;
// Command 1 accepts and command 2 cancels; a modal run returns the same number when it ends, so 1
// means that a password was taken and 2 that the dialog closed without one.
constexpr uint32_t idOk = 1;

// The accents are written as Windows-1252 bytes (\xe8 is è) because the texts of the recorded
// questions are compared with these byte for byte.
const char tooShort[] = "Le mot de passe est trop court. Veuillez entrer au moins cinq caract\xe8res.";
const char mismatch[] =
    "Le mot de passe que vous avez indiqu\xe9 dans la case \xab\xa0V\xe9rifier mot de passe\xa0\xbb ne correspond pas \xe0 "
    "celui que vous avez indiqu\xe9 dans la case \xab\xa0Mot de passe\xa0\xbb. Veuillez entrer le m\xeame mot de passe "
    "dans les deux cases.";
const char wrongOld[] = "L'ancien mot de passe n'est pas correct.";

struct passwordDialogs : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        loadUsers(gmachineBinding());
        guser* u = new guser(false);
        u->name = gstr("Op\xe9rateur");
        u->level = userLevelOperator;
        u->setPassword(gstr("secret"));
        userTable().enter(u);
        user = u;
    }
    void TearDown() override
    {
        resetSignOn();
        localSecurityLevels().userLevel = userLevelNone;
        userTable().clearAll();
        QCoreApplication::processEvents();
        registryClose();
    }
    // Typed key by key; the test's keyboard has no keys beyond ASCII, so such text is pasted.
    static void enter(QLineEdit* edit, const char* utf8)
    {
        // Each byte of a multi-byte UTF-8 character has its top bit set, so one such byte is
        // enough to have the whole text pasted: "abcde" is typed, "été€ç" pasted. The mask works
        // whether char is signed or not, and an empty text counts as ASCII and goes to typeInto.
        const bool ascii = std::all_of(utf8, utf8 + std::strlen(utf8), [](char c) { return (c & 0x80) == 0; });
        ascii ? typeInto(edit, utf8) : pasteInto(edit, utf8);
    }
    // The control that gets the keys once the dialog is active.
    static bool focused(gdialog& d, uint32_t id) { return d.item(id)->window()->focusWidget() == d.item(id); }

    isolatedEnvironment env;
    scriptedAnswers answers;
    guser* user = nullptr;
};
}

TEST_F(passwordDialogs, NewPasswordRulesAndWhatARefusalLeaves)
{
    // The rows fix the order of the rules: the verification is compared before the length is
    // judged, so "abc" with "abd" gets the mismatch message though both are too short. Four
    // characters are refused and five accepted.
    struct row {
        const char* what;
        const char* password; // UTF-8, as typed
        const char* verification;
        const char* message; // null: accepted
        const char* bytes;   // what the caller receives (Windows-1252)
    } rows[] = {
        {"five characters", "abcde", "abcde", nullptr, "abcde"},
        {"four characters", "abcd", "abcd", tooShort, ""},
        {"a verification that differs", "abcdef", "abcdeg", mismatch, ""},
        {"short and differing: the difference is told", "abc", "abd", mismatch, ""},
        {"accented letters count once each", "été€ç", "été€ç", nullptr, "\xe9t\xe9\x80\xe7"},
        {"spaces are characters", "     ", "     ", nullptr, "     "},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.message)
            answers.answer(messageAnswer::ok);
        // The list of questions grows across the rows, so the count before the run tells whether
        // this row added exactly one or none.
        const size_t asked = answers.questions().size();
        CNewPasswordDialog dialog;
        const int64_t result = runModal(dialog, [&](gdialog& d) {
            enter(lineEdit(d, idNew), r.password);
            enter(lineEdit(d, idVerify), r.verification);
            ASSERT_TRUE(enabled(d, idOk));
            d.runCommand(idOk);
            // A refusal clears both edits, which disables OK again, and puts the focus on the
            // first. The dialog is still open when the lambda returns, and the run then ends with
            // 2, as after Cancel.
            if (r.message) {
                EXPECT_FALSE(d.ended());
                EXPECT_EQ("", shownText(d, idNew));
                EXPECT_EQ("", shownText(d, idVerify));
                EXPECT_FALSE(enabled(d, idOk));
                EXPECT_TRUE(focused(d, idNew));
            }
        });
        const auto questions = answers.questions();
        ASSERT_EQ(asked + (r.message ? 1 : 0), questions.size());
        if (r.message) {
            EXPECT_EQ(2, result);
            EXPECT_EQ(r.message, questions.back().text);
            EXPECT_EQ(messageStyle::ok, questions.back().style & messageStyle::buttonsMask);
        } else {
            EXPECT_EQ(1, result);
            // "été€ç" is ten bytes as typed but five in Windows-1252, one for each character: that
            // is why it passes the minimum of five and arrives as \xe9 t \xe9 \x80 \xe7.
            EXPECT_EQ(std::string(r.bytes), std::string(dialog.password().c_str()));
        }
    }
}

TEST_F(passwordDialogs, OkOnlyWhileEveryEditHoldsText)
{
    struct row {
        const char* what;
        const char* old; // null: dialog 205, without the old password
        const char* typed;
        const char* verification;
        bool ok;
    } rows[] = {
        {"205 empty verification", nullptr, "abcde", "", false},
        {"205 empty password", nullptr, "", "abcde", false},
        {"205 both", nullptr, "a", "b", true},
        {"165 empty old password", "", "abcde", "abcde", false},
        {"165 empty verification", "secret", "abcde", "", false},
        {"165 all three", "x", "y", "z", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        CNewPasswordDialog fresh;
        CChangePasswordDialog change(*user);
        // Both dialogs are built for each row but one is run. The test is for null, not for
        // emptiness, so the row with "" as its old password still takes dialog 165; the cast gives
        // both branches the common type gdialog.
        gdialog& dialog = r.old ? static_cast<gdialog&>(change) : fresh;
        runModal(dialog, [&](gdialog& d) {
            EXPECT_FALSE(enabled(d, idOk)) << "created disabled";
            if (r.old)
                enter(lineEdit(d, idOld), r.old);
            enter(lineEdit(d, idNew), r.typed);
            enter(lineEdit(d, idVerify), r.verification);
            // The button looks at whether text is present, not at what it says: "a" with "b", or
            // "x" as the old password, enables OK even though pressing it would bring a refusal.
            EXPECT_EQ(r.ok, enabled(d, idOk));
        });
    }
}

TEST_F(passwordDialogs, TheOldPasswordIsCheckedFirstAndTheDigestWordKept)
{
    const uint32_t word = user->digestWord;
    uint8_t before[guser::digestSize];
    std::memcpy(before, user->digest, sizeof before);
    struct row {
        const char* what;
        const char* old;
        const char* typed;
        const char* verification;
        const char* message; // null: changed
    } rows[] = {
        {"a wrong old password although the new ones agree", "secreT", "nouveau", "nouveau", wrongOld},
        {"a wrong old password and a short new one", "autre", "abc", "abc", wrongOld},
        {"four characters", "secret", "abcd", "abcd", tooShort},
        {"a verification that differs", "secret", "nouveau", "nouveaU", mismatch},
        {"five characters", "secret", "cinq5", "cinq5", nullptr},
    };
    // The order matters: the one row that changes the password comes last, so "secret" is still
    // the right old password for the four before it.
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.message)
            answers.answer(messageAnswer::ok);
        CChangePasswordDialog dialog(*user);
        const int64_t result = runModal(dialog, [&](gdialog& d) {
            enter(lineEdit(d, idOld), r.old);
            enter(lineEdit(d, idNew), r.typed);
            enter(lineEdit(d, idVerify), r.verification);
            d.runCommand(idOk);
            // Compared by address, not by text: the row holds a pointer to that very array. A
            // wrong old password clears its own edit alone, while a refused new one clears the two
            // new edits and keeps the old.
            if (r.message == wrongOld) {
                EXPECT_EQ("", shownText(d, idOld));
                EXPECT_EQ(r.typed, shownText(d, idNew)) << "the new ones are kept";
                EXPECT_TRUE(focused(d, idOld));
                EXPECT_FALSE(enabled(d, idOk));
            } else if (r.message) {
                EXPECT_EQ(r.old, shownText(d, idOld));
                EXPECT_EQ("", shownText(d, idNew));
                EXPECT_EQ("", shownText(d, idVerify));
                EXPECT_TRUE(focused(d, idNew));
                EXPECT_FALSE(enabled(d, idOk));
            }
        });
        if (r.message) {
            EXPECT_EQ(2, result);
            EXPECT_EQ(r.message, answers.questions().back().text);
            EXPECT_EQ(0, std::memcmp(before, user->digest, sizeof before)) << "the record unchanged";
        } else {
            EXPECT_EQ(1, result);
            EXPECT_TRUE(user->hasPassword(gstr("cinq5")));
            EXPECT_FALSE(user->hasPassword(gstr("secret")));
        }
        EXPECT_EQ(word, user->digestWord);
    }
}

TEST_F(passwordDialogs, CancelLeavesTheRecord)
{
    CChangePasswordDialog dialog(*user);
    EXPECT_EQ(2, runModal(dialog, [&](gdialog& d) {
                  enter(lineEdit(d, idOld), "secret");
                  enter(lineEdit(d, idNew), "nouveau");
                  enter(lineEdit(d, idVerify), "nouveau");
                  d.runCommand(2);
              }));
    EXPECT_TRUE(user->hasPassword(gstr("secret")));
}

TEST_F(passwordDialogs, TheCommandChangesTheLocalUsersPasswordAndSavesIt)
{
    gcommandTarget frame;
    bindChangePasswordCommand(frame);
    const auto enabledNow = [&] {
        gcommandUi ui;
        ui.id = idChangePassword;
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a lambda that returns bool. A true result means that the frame had a handler for the
        // command.
        EXPECT_TRUE(frame.OnCmdMsg(idChangePassword, gcommandCode::update, &ui));
        return ui.enabled;
    };
    EXPECT_FALSE(enabledNow()) << "nobody signed on";
    ASSERT_EQ(localSignOnResult::signedOn, signOnLocal(gstr("Op\xe9rateur"), gstr("secret")));
    EXPECT_TRUE(enabledNow());

    std::string caption;
    // The command builds and runs its own dialog, out of the test's reach, so the test acts
    // through the hook. The hook captures locals of this test by reference and must be taken out
    // again before they go.
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        caption = d.qwidget()->windowTitle().toStdString();
        enter(lineEdit(d, idOld), "secret");
        enter(lineEdit(d, idNew), "renouvel\xc3\xa9");
        enter(lineEdit(d, idVerify), "renouvel\xc3\xa9");
        d.runCommand(idOk);
    });
    EXPECT_TRUE(frame.OnCmdMsg(idChangePassword, gcommandCode::run, nullptr));
    gdialog::setModalHook(previous);
    EXPECT_EQ("Changer mot de passe", caption);
    EXPECT_TRUE(user->hasPassword(gstr("renouvel\xe9")));

    // The saved accounts hold the new digest.
    userTable().clearAll();
    // Emptying the table first makes the reload prove something: the account found below has to
    // come from what the command saved. The member user is not to be used until it is set to the
    // reloaded account.
    loadUsers(gmachineBinding());
    guser* reloaded = userTable().find(gstr("Op\xe9rateur"));
    ASSERT_NE(nullptr, reloaded);
    EXPECT_TRUE(reloaded->hasPassword(gstr("renouvel\xe9")));
    user = reloaded;
}

TEST_F(passwordDialogs, Pictures)
{
    CChangePasswordDialog change(*user);
    // The verification is left empty here, so the picture shows OK greyed; the picture of dialog
    // 205 below has both edits filled and OK enabled.
    runModal(change, [&](gdialog& d) {
        enter(lineEdit(d, idOld), "secret");
        enter(lineEdit(d, idNew), "nouveau");
        savePicture(d, "morvik-password-165.png");
    });
    CNewPasswordDialog fresh;
    runModal(fresh, [&](gdialog& d) {
        enter(lineEdit(d, idNew), "nouveau");
        enter(lineEdit(d, idVerify), "nouveau");
        savePicture(d, "morvik-password-205.png");
    });
}
