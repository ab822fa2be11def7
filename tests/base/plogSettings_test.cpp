/*
 * Checks how the journal picks its file at start-up and how the operator's choice gets into the
 * LogFile setting. Each test queues scripted answers in the order the boxes and file choosers will
 * come, calls openJournal or askForJournalFile, then compares the questions asked, the stored
 * setting and the name plog reports as open. The fixture gives each test its own settings and a
 * journal that starts closed. The last test covers changing the file while a journal is open.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/gregistryKey.h"
#include "base/plog.h"
#include "platform/registry.h"
#include "support/scriptedAnswers.h"
#include "support/testJournal.h"

namespace {
// The journal's start-up with its own settings store and a closed journal.
class journalStartUp : public ::testing::Test {
protected:
    // Runs after the members are built, so each test starts with the registry closed; the
    // destructor's body runs before they are destroyed, so it closes while env still exists.
    journalStartUp() { registryClose(); }
    ~journalStartUp() override { registryClose(); }

    // The null default lets a test tell a setting that was never written from one that holds text.
    gstr logFileSetting() const { return settings.readString(gstr("LogFile"), gstr()); }
    std::string openJournalPath() const
    {
        gstr name;
        plog::getFileName(name);
        return name.c_str();
    }

    // Declared first, so it is built before the members below and destroyed after them.
    isolatedEnvironment env;
    testJournal journal{false};
    scriptedAnswers answers;
    gregistryKey settings{gstr("Settings")};
};

const char noJournalText[] = "Aucun fichier de journal n'a \xE9t\xE9 indiqu\xE9 pour M.O.R.V.I.K.";
}

TEST_F(journalStartUp, OpensTheFileThatLogFileNamesWithoutAsking)
{
    settings.writeString(gstr("LogFile"), gstr(journal.path().c_str()));
    EXPECT_EQ(1, openJournal());
    EXPECT_EQ(journal.path(), openJournalPath());
    EXPECT_TRUE(answers.questions().empty());
}

TEST_F(journalStartUp, NoLogFileExplainsOnceThenAsksAndRemembersTheChoice)
{
    std::string chosen = journal.folder().file("chosen.log");
    answers.answer(messageAnswer::ok);
    answers.answerFile(chosen);
    EXPECT_EQ(1, openJournal());

    auto asked = answers.questions();
    ASSERT_EQ(2u, asked.size());
    // Searching backwards from position 0 can match only at the start, so this checks a prefix and
    // leaves the rest of the text free.
    EXPECT_EQ(0u, asked[0].text.rfind(noJournalText, 0)) << asked[0].text;
    EXPECT_EQ(messageStyle::ok | messageStyle::iconExclamation, asked[0].style);
    EXPECT_EQ("Choisir le fichier de journal", asked[1].text);
    EXPECT_TRUE(asked[1].file.mayCreate);
    EXPECT_EQ("log", asked[1].file.defaultExtension);
    EXPECT_EQ(registryConfigFolder() + "/journal.log", asked[1].file.initialPath) << "beside the settings, not here";

    EXPECT_STREQ(chosen.c_str(), logFileSetting().c_str());
    EXPECT_EQ(chosen, openJournalPath());
    plog::write(gstr("first"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    EXPECT_TRUE(std::filesystem::exists(chosen));
}

TEST_F(journalStartUp, AFileThatDoesNotOpenLeadsToTheChooserUntilOneOpensOrTheOperatorGivesUp)
{
    std::string unusable = journal.folder().file("missing-folder/journal.log");
    settings.writeString(gstr("LogFile"), gstr(unusable.c_str()));
    answers.answer(messageAnswer::cancel); // the file's own Retry/Cancel box
    answers.answerFile(unusable);          // the same file again
    answers.answer(messageAnswer::cancel);
    answers.answerFile(""); // gives up
    // The four answers are used in turn: box, chooser, box, chooser. The empty file name ends the
    // loop, and openJournal returns 0.
    EXPECT_EQ(0, openJournal());
    EXPECT_FALSE(plog::isOpen());

    auto asked = answers.questions();
    ASSERT_EQ(4u, asked.size());
    EXPECT_EQ(std::string::npos, asked[0].text.find(noJournalText)); // no word of explanation
    EXPECT_EQ(unusable, asked[1].file.initialPath);                  // the file that failed is offered

    // The setting still names the unusable file, so the second start fails on it first and needs a
    // Cancel before the chooser.
    answers.answer(messageAnswer::cancel);
    answers.answerFile(journal.path());
    EXPECT_EQ(1, openJournal());
    EXPECT_EQ(journal.path(), openJournalPath());
    EXPECT_STREQ(journal.path().c_str(), logFileSetting().c_str());
}

TEST_F(journalStartUp, AChosenFileIsRememberedOnlyOnceTheJournalOpenedOnIt)
{
    std::string unusable = journal.folder().file("missing-folder/journal.log");
    answers.answer(messageAnswer::ok);     // no journal set yet
    answers.answerFile(unusable);          // a file that cannot be made
    answers.answer(messageAnswer::cancel); // its Retry/Cancel box
    answers.answerFile("");                // gives up
    EXPECT_EQ(0, openJournal());
    EXPECT_TRUE(logFileSetting().isNull()); // the next start explains again
}

TEST_F(journalStartUp, ChoosingTheOpenJournalAgainChangesNothing)
{
    settings.writeString(gstr("LogFile"), gstr(journal.path().c_str()));
    ASSERT_EQ(1, openJournal());
    std::string link = journal.folder().file("same.log");
    std::filesystem::create_symlink(journal.path(), link);

    // The link has another name but leads to the open file, so comparing the paths as text would
    // not be enough to get 0 here.
    for (const std::string& same : {journal.path(), link}) {
        answers.answerFile(same);
        gfileName file;
        EXPECT_EQ(0, askForJournalFile(file)) << same;
    }
    EXPECT_STREQ(journal.path().c_str(), logFileSetting().c_str());

    // Another file, even one that differs only in letter case, is another journal; it is
    // remembered once the journal moved to it.
    std::string other = journal.folder().file("JOURNAL.log");
    answers.answerFile(other);
    gfileName file;
    EXPECT_EQ(1, askForJournalFile(file));
    // An answer of 1 only hands back the choice: the setting keeps the old path until plog::change
    // succeeds and rememberJournalFile stores the new one.
    EXPECT_STREQ(journal.path().c_str(), logFileSetting().c_str());
    EXPECT_EQ(1, plog::change(file));
    EXPECT_TRUE(rememberJournalFile(file));
    EXPECT_STREQ(other.c_str(), logFileSetting().c_str());
    EXPECT_EQ(other, openJournalPath());

    answers.answerFile("");
    EXPECT_EQ(0, askForJournalFile(file)); // giving up
    EXPECT_STREQ(other.c_str(), logFileSetting().c_str());
}
