// morvik --import-settings and --export-settings as the program runs them: a damaged file
// changes nothing and says why; no file takes the users' salt away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settingsCommands.h"
#include "network/guser.h"
#include "platform/registry.h"
#include "platform/registryfile.h"
#include "support/tempdir.h"

namespace {
class settingsCommands : public ::testing::Test {
protected:
    settingsCommands()
    {
        registryClose();
        saltPath = std::string(userSaltKeyPath().c_str());
    }
    ~settingsCommands() override
    {
        registryClose();
        if (messages)
            std::fclose(messages);
        std::free(said);
    }

    int importing(const std::string& text) { return importingFrom(env.dir().write("settings.reg", text)); }
    int importingFrom(const std::string& path)
    {
        openMessages();
        return importSettingsFromFile(path.c_str(), messages);
    }
    std::string message()
    {
        std::fflush(messages);
        return std::string(said, saidSize);
    }
    static std::string exported()
    {
        std::string text;
        EXPECT_EQ(0, registryExportText(text));
        return text;
    }
    // The settings with the data of 2000 registers, exported as morvik --export-settings writes them.
    std::string exportOfRegisterData()
    {
        for (int i = 0; i < 2000; ++i)
            EXPECT_EQ(0, registrySetValue(registryHive::machine, "Register Data\\S\\R" + std::to_string(i / 10),
                                          registryValue::dword("V" + std::to_string(i), static_cast<uint32_t>(i))));
        exportFile = env.dir().file("all.reg");
        EXPECT_EQ(0, exportSettingsToFile(exportFile.c_str(), stderr));
        return tempDir::read(exportFile);
    }
    int64_t salt() const
    {
        registryValue v;
        uint32_t n = 0;
        return registryQueryValue(registryHive::machine, saltPath, userSaltValueName, v) == 0 && v.asDword(n) ? n : -1;
    }

    isolatedEnvironment env;
    std::string saltPath;
    std::string exportFile;

private:
    void openMessages()
    {
        if (messages)
            std::fclose(messages);
        std::free(said);
        said = nullptr;
        messages = open_memstream(&said, &saidSize);
    }
    std::FILE* messages = nullptr;
    char* said = nullptr;
    size_t saidSize = 0;
};
}

TEST_F(settingsCommands, ADamagedFileIsRefusedWithItsLineAndChangesNothing)
{
    const std::string head = "M.O.R.V.I.K. Registry Version 1\n";
    std::string deep = "[HKEY_LOCAL_MACHINE";
    for (int i = 0; i < 20000; ++i)
        deep += "\\k" + std::to_string(i);
    struct bad {
        const char* what;
        std::string text;
        const char* says;
    } cases[] = {
        {"an empty file", "", "ligne 1\u00a0: texte vide"},
        {"an export without its first line", "[HKEY_LOCAL_MACHINE\\K]\n", "ligne 1\u00a0: la ligne d'en-tête"},
        {"a copy cut in a text", head + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"cut", "ligne 3\u00a0: texte sans son guillemet"},
        {"a key 20,000 names deep", head + deep + "]\n\"A\"=dword:00000001\n",
         "ligne 2\u00a0: chemin de clé de plus de 4096 octets"},
    };
    ASSERT_EQ(0, registrySetValue(registryHive::machine, saltPath, registryValue::dword(userSaltValueName, 1234)));
    ASSERT_EQ(0, registrySetValue(registryHive::user, "Profile", registryValue::dword("Left", 7)));
    const std::string before = exported();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(1, importing(c.text));
        EXPECT_NE(std::string::npos, message().find(c.says)) << message();
        EXPECT_NE(std::string::npos, message().find("les réglages n'ont pas été modifiés")) << message();
        EXPECT_EQ(before, exported());
    }
}

// A file past the bound is refused from its size, before its bytes take memory and time.
TEST_F(settingsCommands, AFilePastTheBoundIsRefusedFromItsSizeAndChangesNothing)
{
    const std::string before = exported();
    const std::string path = env.dir().write("settings.reg", "");
    std::filesystem::resize_file(path, settingsImportLimit + 1);
    EXPECT_EQ(1, importingFrom(path));
    EXPECT_EQ("morvik: " + path + " dépasse 256 Mo\u00a0; les réglages n'ont pas été modifiés\n", message());
    EXPECT_EQ(before, exported());
}

TEST_F(settingsCommands, NoImportTakesTheUsersSaltAway)
{
    ASSERT_EQ(0, registrySetValue(registryHive::machine, saltPath, registryValue::dword(userSaltValueName, 1234)));
    const std::string head = "M.O.R.V.I.K. Registry Version 1\n";
    for (const std::string& text : {head + "[HKEY_LOCAL_MACHINE\\Settings]\n\"LogFile\"=\"/j.log\"\n",
                                    head + "[HKEY_LOCAL_MACHINE\\" + saltPath + "]\n\"Salt\"=dword:00000009\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(0, importing(text));
        EXPECT_NE(std::string::npos, message().find("importé tel quel")) << message();
        EXPECT_EQ(1234, salt());
    }
}

TEST_F(settingsCommands, AnExportImportedAgainGivesTheSameSettings)
{
    ASSERT_EQ(0, registrySetValue(registryHive::machine, saltPath, registryValue::dword(userSaltValueName, 1234)));
    ASSERT_EQ(0, registrySetValue(registryHive::machine, "Settings", registryValue::string("LogFile", "/var/log/caf\xE9.log")));
    const std::string before = exported();
    const std::string file = env.dir().file("all.reg");
    ASSERT_EQ(0, exportSettingsToFile(file.c_str(), stderr));
    ASSERT_EQ(0, registryDeleteKey(registryHive::machine, "Settings"));
    EXPECT_EQ(0, importing(tempDir::read(file)));
    EXPECT_EQ(before, exported());
}

// A text written by hand (the one tools/run-console writes at a first start) is counted as it
// names its keys, not by the parents their paths make.
TEST_F(settingsCommands, AHandWrittenTextIsCountedAsItNamesItsKeys)
{
    EXPECT_EQ(0, importing("M.O.R.V.I.K. Registry Version 1\n\n"
                           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\MORVIK Communications Inc.\\M.O.R.V.I.K.\\Settings]\n"
                           "\"ListenAddress\"=\"127.0.0.3\"\n"));
    EXPECT_EQ("morvik: " + env.dir().file("settings.reg") +
                  " n'est pas un export dont la dernière ligne compte les clés et les valeurs (texte écrit à la main, "
                  "ou exporté par une version antérieure)\u00a0: importé tel quel, 1 clé et 1 valeur\u00a0; vérifiez qu'il n'y manque rien\n",
              message());
}

// An export cut at a line end in its middle (a copy to a full disk, an interrupted transfer)
// is refused as cut; one of an earlier version, which nothing tells from a cut one, is imported
// with what it held; a whole export, silently.
TEST_F(settingsCommands, ACutExportIsRefusedAndAnEarlierVersionsIsImportedWithANote)
{
    const std::string whole = exportOfRegisterData();
    const std::string before = exported();

    const std::string half = whole.substr(0, whole.find('\n', whole.size() / 2) + 1);
    EXPECT_EQ(1, importing(half));
    const int lines = static_cast<int>(std::count(half.begin(), half.end(), '\n'));
    EXPECT_EQ("morvik: " + env.dir().file("settings.reg") + ", ligne " + std::to_string(lines + 1) +
                  "\u00a0: export coupé\u00a0: sa dernière ligne «\u00a0; fin de l'export\u00a0» manque (l'export commence "
                  "ligne 1)\u00a0; les réglages n'ont pas été modifiés\n",
              message());
    EXPECT_EQ(before, exported());

    // An earlier version wrote neither the first line nor the last.
    const size_t first = whole.find('\n') + 1;
    const std::string earlier = whole.substr(first, whole.rfind("; fin de l'export") - first);
    EXPECT_EQ(0, importing(earlier));
    const std::string note = "morvik: " + env.dir().file("settings.reg") +
                             " n'est pas un export dont la dernière ligne compte les clés et les valeurs (texte écrit à la "
                             "main, ou exporté par une version antérieure)\u00a0: importé tel quel, 202 clés et 2000 valeurs"
                             "\u00a0; vérifiez qu'il n'y manque rien\n";
    EXPECT_EQ(note, message());
    EXPECT_EQ(before, exported());
    // The one before wrote both, and its last line had no count.
    EXPECT_EQ(0, importing("; Réglages de M.O.R.V.I.K. exportés par morvik --export-settings, jusqu'à la ligne «\u00a0; "
                           "fin de l'export\u00a0»\n" +
                           earlier + "; fin de l'export\n"));
    EXPECT_EQ(note, message());
    EXPECT_EQ(before, exported());

    EXPECT_EQ(0, importingFrom(exportFile));
    EXPECT_EQ("", message());
    EXPECT_EQ(before, exported());
}

// What the settings would lose is refused and leaves them as they were: a text with no value
// (its version line alone), an export with lines taken out inside, its first half with its last
// line, a line after its last line.
TEST_F(settingsCommands, ATextThatWouldLoseSettingsIsRefused)
{
    ASSERT_EQ(0, registrySetValue(registryHive::machine, "Settings", registryValue::string("LogFile", "/var/log/j.log")));
    ASSERT_EQ(0, registrySetValue(registryHive::machine, "Settings", registryValue::string("ListenAddress", "127.0.0.3")));
    const std::string whole = exportOfRegisterData();
    const std::string before = exported();
    std::vector<std::string> lines;
    for (size_t at = 0; at < whole.size();) {
        const size_t end = whole.find('\n', at);
        lines.push_back(whole.substr(at, end - at + 1));
        at = end + 1;
    }
    // Every other line from 30 % to 70 % of the text.
    std::string thinned;
    for (size_t i = 0; i < lines.size(); ++i)
        if (i < lines.size() * 3 / 10 || i > lines.size() * 7 / 10 || i % 2 == 0)
            thinned += lines[i];
    const std::string half = whole.substr(0, whole.find('\n', whole.size() / 2) + 1) + lines.back();
    struct refused {
        const char* what;
        std::string text;
        std::string says;
    } cases[] = {
        {"the version line alone", "M.O.R.V.I.K. Registry Version 1\n",
         "ligne 1\u00a0: texte sans aucune valeur\u00a0: l'importer viderait les réglages"},
        {"lines taken out inside", thinned, "la dernière ligne de l'export compte 203 clés et 2002 valeurs, l'export en a "},
        {"its first half with its last line", half,
         "la dernière ligne de l'export compte 203 clés et 2002 valeurs, l'export en a "},
        {"a value after its last line", whole + "\"V2000\"=dword:00000001\n",
         "ligne " + std::to_string(lines.size() + 1) + "\u00a0: ligne après la dernière ligne de l'export (ligne " +
             std::to_string(lines.size()) + ")"},
    };
    for (const refused& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(1, importing(c.text));
        EXPECT_NE(std::string::npos, message().find(c.says)) << message();
        EXPECT_NE(std::string::npos, message().find("les réglages n'ont pas été modifiés")) << message();
        EXPECT_EQ(before, exported());
    }
}
