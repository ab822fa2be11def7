// The letters that Alt and a letter reach in the dialogs: one control for each letter of a
// window, the data configuration dialog and the pages it shows counted as one window, and each
// page of the preferences with the buttons of its sheet.
#include <gtest/gtest.h>

#include <QChar>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/qt/propertysheet.h"
#include "resources/dialogs.h"

namespace {
// The letter after each "&" of the templates' texts ("&&" is an "&" shown), by letter.
void collectLetters(const gdialogTemplate& t, std::map<QChar, std::vector<std::string>>& letters)
{
    for (const gcontrolTemplate& c : t.controls) {
        const QString text = QString::fromUtf8(c.text).replace("&&", "");
        const int amp = text.indexOf('&');
        if (amp >= 0 && amp + 1 < text.size())
            letters[text.at(amp + 1).toLower()].push_back(c.text);
    }
}

std::string twice(const std::map<QChar, std::vector<std::string>>& letters)
{
    std::string found;
    for (const auto& [letter, texts] : letters)
        if (texts.size() > 1) {
            found += QString(letter).toStdString() + ":";
            for (const std::string& t : texts)
                found += " «" + t + "»";
            found += "\n";
        }
    return found;
}
}

TEST(dialogMnemonics, NoLetterReachesTwoControlsOfOneWindow)
{
    int templates = 0;
    for (uint32_t id : dialogTemplateNumbers()) {
        const gdialogTemplate* t = findDialogTemplate(id);
        ++templates;
        std::map<QChar, std::vector<std::string>> letters;
        collectLetters(*t, letters);
        EXPECT_EQ("", twice(letters)) << "dialog " << id << " «" << t->caption << "»";
    }
    EXPECT_GT(templates, 40);
    std::map<QChar, std::vector<std::string>> configuration;
    for (uint32_t id : {1553u, 1554u, 1555u, 1556u, 1558u}) {
        ASSERT_NE(nullptr, findDialogTemplate(id)) << id;
        collectLetters(*findDialogTemplate(id), configuration);
    }
    EXPECT_EQ("", twice(configuration)) << "the data configuration dialog with its pages";
}

TEST(dialogMnemonics, NoLetterReachesBothAPageAndItsSheetsButtons)
{
    const uint32_t pageIds[] = {265u, 263u, 1549u}; // the preferences: Générales, Journal, Avancées
    std::vector<std::unique_ptr<gpropertyPage>> pages;
    std::vector<gpropertyPage*> shown;
    for (uint32_t id : pageIds) {
        ASSERT_NE(nullptr, findDialogTemplate(id)) << id;
        pages.push_back(std::make_unique<gpropertyPage>(*findDialogTemplate(id)));
        shown.push_back(pages.back().get());
    }
    gpropertySheet sheet("Préférences", shown);
    for (const auto& page : pages) {
        std::map<QChar, std::vector<std::string>> letters;
        collectLetters(sheet.dialogTemplate(), letters);
        collectLetters(page->dialogTemplate(), letters);
        EXPECT_EQ("", twice(letters)) << "page «" << page->dialogTemplate().caption << "»";
    }
}
