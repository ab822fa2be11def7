/*
 * Checks what browse asks of the presenter and what it does with the answer, without a real
 * dialog. scriptedAnswers gives a prepared path and records the request; the tests then compare
 * that request and the resulting path and name. An answer must be set before browse is called.
 */
#include <gtest/gtest.h>

#include "base/gfileName.h"
#include "support/scriptedAnswers.h"

TEST(gfileName, BrowseAsksWithTheKindsFilterAndKeepsTheChoice)
{
    struct kindCase {
        int mode, fileType;
        bool save, mayCreate;
        const char *filter, *extension;
    };
    // The filter is a list of label and pattern pairs separated by | and closed by ||. The default
    // extension is not simply the first pattern: stations list *.stn first but take the other one.
    // The unknown kind 9 still asks, with an empty filter.
    const kindCase cases[] = {
        {gfileName::browseOpen, gfileName::stationFile, false, false, "Fichiers de station|*.stn;*.morvik-station|Tous|*.*||",
         "morvik-station"},
        {gfileName::browseOpenOrCreate, gfileName::journalFile, false, true, "Fichiers de journal|*.log|Tous|*.*||", "log"},
        {gfileName::browseSave, gfileName::imageFile, true, false, "Collections d'images|*.uil;*.morvik-images|Tous|*.*||",
         "morvik-images"},
        {gfileName::browseOpen, gfileName::programFile, false, false, "Programmes|*|Tous|*.*||", ""},
        {gfileName::browseSave, gfileName::textFile, true, false, "Fichiers de texte|*.txt|Tous|*.*||", "txt"},
        {gfileName::browseOpen, gfileName::soundFile, false, false, "Fichiers de son|*.wav;*.ogg;*.oga;*.flac|Tous|*.*||", "wav"},
        {gfileName::browseOpen, 9, false, false, "", ""},
    };
    for (const kindCase& c : cases) {
        SCOPED_TRACE(c.fileType);
        scriptedAnswers answers;
        answers.answerFile("/var/lib/morvik/chosen.dat");
        gfileName file("/home/op/previous.dat");
        ASSERT_EQ(1, file.browse(c.mode, c.fileType, gstr("Choisir")));
        EXPECT_STREQ("/var/lib/morvik/chosen.dat", file.path.c_str());
        EXPECT_STREQ("chosen.dat", file.name.c_str());

        auto asked = answers.questions();
        ASSERT_EQ(1u, asked.size());
        // Refers into asked, the local result, so asked must outlive it.
        const gfileRequest& r = asked[0].file;
        EXPECT_EQ("Choisir", r.title);
        EXPECT_EQ(c.save, r.save);
        EXPECT_EQ(c.mayCreate, r.mayCreate);
        EXPECT_EQ(c.filter, r.filter);
        EXPECT_EQ(c.extension, r.defaultExtension);
        EXPECT_EQ(c.fileType == gfileName::programFile, r.executables) << "programs are told by their right to run";
        EXPECT_EQ("/home/op/previous.dat", r.initialPath); // the last choice is offered again
    }
}

TEST(gfileName, GivingUpChangesNothing)
{
    scriptedAnswers answers;
    // An empty path is the answer of a user who gives up: browse returns 0 and keeps path and
    // name.
    answers.answerFile("");
    gfileName file("/home/op/previous.dat");
    EXPECT_EQ(0, file.browse(gfileName::browseOpen, gfileName::stationFile, gstr("t")));
    EXPECT_STREQ("/home/op/previous.dat", file.path.c_str());
    EXPECT_STREQ("previous.dat", file.name.c_str());

    // Nobody to ask: the same as giving up.
    messagePresenter* before = messagePresenter::install(nullptr);
    gfileName none;
    EXPECT_EQ(0, none.browse(gfileName::browseOpen, gfileName::journalFile, gstr("t")));
    // A failed browse leaves a name without a path null, not empty.
    EXPECT_TRUE(none.path.isNull());
    messagePresenter::install(before);
}
