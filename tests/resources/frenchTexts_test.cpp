// Every text the operator reads, from the string table, the dialogs, the menus, the manual and
// the French texts written in the code, checked for the misspellings once found in them and for
// French typography: a no-break space before ":", ";", "?" and "!" and inside « ».
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/textcodec.h"
#include "resources/dialogs.h"
#include "resources/menus.h"
#include "resources/stringtable.h"

namespace {
const std::string nbsp = "\xc2\xa0";

// Texts whose bytes other programs read, kept as they are: the journal file's line shapes,
// what other consoles receive over the link (a remote command's error and its refusals),
// and the script language's English error texts, which also go out on the serial bus.
bool keptAsItIs(int id)
{
    static const std::set<int> kept = {59037, 59067, 59068, 59671, 59672, 59673, 59674};
    return kept.count(id) != 0 || (id >= 60000 && id < 60200);
}

struct userText {
    std::string where;
    std::string text; // UTF-8
};

std::vector<userText> stringTableTexts()
{
    std::vector<userText> texts;
    for (int id = 0; id < 70000; ++id)
        if (const char* text = stringTableText(id); text && !keptAsItIs(id))
            texts.push_back({"string " + std::to_string(id), cp1252ToUtf8(text)});
    return texts;
}

std::vector<userText> dialogTexts()
{
    std::vector<userText> texts;
    for (uint32_t id : dialogTemplateNumbers()) {
        const gdialogTemplate* d = findDialogTemplate(id);
        const std::string where = "dialog " + std::to_string(id);
        texts.push_back({where, d->caption});
        for (const gcontrolTemplate& c : d->controls)
            texts.push_back({where + " control " + std::to_string(c.id), c.text});
    }
    return texts;
}

void addMenuTexts(const gmenuTemplate& menu, const std::string& where, std::vector<userText>& texts)
{
    texts.push_back({where, menu.text});
    for (const gmenuTemplate& item : menu.items)
        addMenuTexts(item, where, texts);
}

std::vector<userText> menuTexts()
{
    std::vector<userText> texts;
    for (uint32_t id = 0; id < 70000; ++id)
        if (const gmenuTemplate* menu = findMenuTemplate(id))
            addMenuTexts(*menu, "menu " + std::to_string(id), texts);
    return texts;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The manual's text, one entry a line, without its markup.
std::vector<userText> manualTexts()
{
    std::string html = readFile(std::filesystem::path(MORVIK_SOURCE_DIR) / "resources/help/manuel.html");
    html = html.substr(std::min(html.size(), html.find("<body>")));
    html = std::regex_replace(html, std::regex("<[^>]*>"), "");
    const std::pair<const char*, std::string> entities[] = {{"&nbsp;", nbsp}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& [entity, text] : entities)
        for (size_t at; (at = html.find(entity)) != std::string::npos;)
            html.replace(at, std::strlen(entity), text);
    std::vector<userText> texts;
    std::istringstream lines(html);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos)
            texts.push_back({"manual line " + std::to_string(number), line.substr(first)});
    }
    return texts;
}

// The line without its comment: from "//" outside a literal on.
std::string withoutComment(const std::string& line)
{
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (quoted && line[i] == '\\')
            ++i;
        else if (line[i] == '"')
            quoted = !quoted;
        else if (!quoted && line.compare(i, 2, "//") == 0)
            return line.substr(0, i);
    }
    return line;
}

// French literals of the code (those with an accented letter or a guillemet), but for the
// refusal that older consoles receive over the link, kept as they know it.
std::vector<userText> codeTexts()
{
    static const char* const folders[] = {"app",        "ui",        "platform",       "base",
                                          "definition", "registers", "stationobjects", "drivers",
                                          "script",     "scriptlib", "network",        "screens"};
    static const std::regex literal("\"((?:[^\"\\\\]|\\\\.)*)\"");
    std::vector<userText> texts;
    const std::filesystem::path root(MORVIK_SOURCE_DIR);
    for (const char* folder : folders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string name = entry.path().string();
            if (!name.ends_with(".cpp") && !name.ends_with(".h"))
                continue;
            std::istringstream lines(readFile(entry.path()));
            int number = 0;
            for (std::string line; std::getline(lines, line);) {
                ++number;
                // A French literal has a byte beyond ASCII; most lines have none.
                if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
                    continue;
                line = withoutComment(line);
                for (std::sregex_iterator m(line.begin(), line.end(), literal), end; m != end; ++m) {
                    std::string text = (*m)[1].str();
                    for (size_t at; (at = text.find("\\u00a0")) != std::string::npos;)
                        text.replace(at, 6, nbsp);
                    for (size_t at; (at = text.find("\\xa0")) != std::string::npos;)
                        text.replace(at, 4, nbsp);
                    const bool french = text.find('\xc3') != std::string::npos || text.find("\xc2\xab") != std::string::npos ||
                                        text.find("\xc2\xbb") != std::string::npos;
                    if (!french || text.find("sous cette version de M.O.R.V.I.K.") != std::string::npos)
                        continue;
                    texts.push_back({entry.path().lexically_relative(root).string() + ":" + std::to_string(number), text});
                }
            }
        }
    }
    return texts;
}

// Gathered once: reading the sources takes a while.
const std::vector<userText>& allTexts()
{
    static const std::vector<userText> all = [] {
        std::vector<userText> texts;
        for (auto&& part : {stringTableTexts(), dialogTexts(), menuTexts(), manualTexts(), codeTexts()})
            texts.insert(texts.end(), part.begin(), part.end());
        return texts;
    }();
    return all;
}
}

TEST(frenchTexts, TheTablesHoldTheOperatorsTexts)
{
    // The scans above find what they look for: a text of each table and of the code.
    const std::vector<userText>& all = allTexts();
    auto holds = [&](const char* where, const char* text) {
        for (const userText& t : all)
            if (t.where.starts_with(where) && t.text.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(holds("string 57683", "Écran précédent"));
    EXPECT_TRUE(holds("dialog 167", "Rétablir"));
    EXPECT_TRUE(holds("menu 128", "Mise en page"));
    EXPECT_TRUE(holds("manual", "Raccourcis clavier"));
    EXPECT_TRUE(holds("network/gsignOn.cpp", "Refus d'entrée"));
}

TEST(frenchTexts, NoMisspellingComesBack)
{
    // Faults once found in the texts, each with what it should read.
    static const struct {
        const char* pattern;
        const char* correct;
    } faults[] = {
        {"Veuiller", "Veuillez"},
        {"[Cc]haract", "caractère"},
        {"[Aa]ddresse", "adresse"},
        {"designé", "désigné"},
        {"d'avoir entrer", "que vous avez entré"},
        {"peu procéder", "puisse continuer"},
        {"\\bMis en page", "Mise en page"},
        {"Mis-à-jour", "Mise à jour"},
        {"émmettre", "émettre"},
        {"précédant", "précédent"},
        {"tétécommande", "télécommande"},
        {"Enregister", "Enregistrer"},
        {"Révertir", "Rétablir"},
        {"Diagnostique", "Diagnostic"},
        {"vous-mêmes", "vous-même"},
        {"[Ss]electionn", "sélectionn"},
        {"Cac&?her la station", "Garder la station en cache"},
        {"&?\\bEdition", "Édition"},
        {"\\bEtat\\b", "État"},
        {"&?\\bEcho\\b", "Écho"},
        {"^Ok$", "OK"},
        {"Utilizer", "Utiliser"},
        {"Autorization", "Autorisation"},
        {"réquis", "requis"},
        {"autorsation", "autorisation"},
        {"c'est produite", "s'est produite"},
        {"c'est terminé", "s'est terminé"},
        {"n'as pas", "n'a pas"},
        {"pu été", "pu être"},
        {"à la foi\\b", "à la fois"},
        {"défault", "défaut"},
        {"ne contiens", "ne contient"},
        {"\\benter un", "entrer un"},
        {"d'ourir", "d'ouvrir"},
        {"non-standarde", "non standard"},
        {"superflues", "superflus"},
        {"caturées", "capturées"},
        {"tout les", "toutes les"},
        {"Interrompe\\b", "Interrompt"},
        {"éx(é|e)cut", "exécut"},
        {"n'éxiste", "n'existe"},
        {"Nouveau usager", "Nouvel usager"},
        {"à zero", "à zéro"},
        {"çe ", "ce"},
        {"All Files", "Tous"},
        {"Réétablissement", "Rétablissement"},
        {"ont être", "ont été"},
        {"immediatement", "immédiatement"},
        {"peut être par", "peut-être par"},
        {"menu Démarrer|Panneau de configuration|\\.exe\\b", "no Windows instructions"},
        {"mot de passe pour \\^1 ne sont|usager et mot de passe", "le nom d'usager et le mot de passe"},
        {"^\\^1 : Branchement", "Le branchement"},
        {"^\\^1 (ouvert|fermé|activé|désactivé)$", "a noun that agrees: Port ^1 ouvert"},
        {"il est rouvert", "il va être rouvert (written before the reopening)"},
        {"\\bEchelle", "Échelle"},
        {"^\\^1 (re)?mis$", "words an operator reads: Signalisation ^1 apparue"},
        {"^(\\^1.{1,2}: )?(in)?actif$", "words that cannot be read as the plant's state: Signalisation ^1 disparue"},
        {"non sécuritaire", "non sécurisées"},
        {"PgHaut|PgBas", "Pg préc. and Pg suiv., as the keys read"},
    };
    // One search a text finds those with a fault; only they are searched fault by fault.
    std::vector<std::regex> patterns;
    std::string any;
    for (const auto& f : faults) {
        patterns.emplace_back(f.pattern);
        any += (any.empty() ? "(?:" : "|(?:") + std::string(f.pattern) + ")";
    }
    const std::regex anyFault(any);
    // The faults are found in UTF-8 texts as they were once written.
    for (const char* old : {"Écran précédant", "La tétécommande ^1 n'éxiste pas.", "Ok", "&Edition", "^1 désactivé",
                            "Le port ^1 est en défaut\u00a0; il est rouvert", "&Echelle\u00a0:", "^1 remis", "^1 mis",
                            "^1\u00a0: actif", "inactif", "Écran &précédent\tPgHaut"})
        EXPECT_TRUE(std::regex_search(std::string(old), anyFault)) << old;
    for (const userText& t : allTexts()) {
        if (!std::regex_search(t.text, anyFault))
            continue;
        for (size_t i = 0; i < patterns.size(); ++i)
            EXPECT_FALSE(std::regex_search(t.text, patterns[i]))
                << t.where << ": \"" << t.text << "\" should read " << faults[i].correct;
        ADD_FAILURE() << t.where << ": \"" << t.text << "\"";
    }
}

TEST(frenchTexts, FrenchTypography)
{
    for (const userText& t : allTexts()) {
        const std::string& s = t.text;
        // A file chooser's filter separates its patterns with ";"; a lone "?" names the help menu.
        const bool filter = s.find('|') != std::string::npos;
        if (s == "&?" || s == "?" || s == ":")
            continue;
        for (size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            if (c != ':' && c != ';' && c != '?' && c != '!')
                continue;
            if (filter && c == ';')
                continue;
            // Times and formats ("%02d:%02d", "vnc:port") are not prose; a linked station's name
            // before its journal lines is the journal's own shape, "B : ...", and the program's
            // name before its messages on standard error the terminal's, "morvik: ...".
            if (c == ':' && i > 0 && i + 1 < s.size() && s[i - 1] != ' ' && s[i + 1] != ' ' && s[i + 1] != '\\')
                continue;
            if ((s.starts_with("^1 : ") && i == 3) || (s.starts_with("morvik: ") && i == 6))
                continue;
            // The ";" that starts a comment line of the settings' text form.
            if (s.starts_with("; ") && i == 0)
                continue;
            const bool spaced = i >= 2 && s.compare(i - 2, 2, nbsp) == 0;
            EXPECT_TRUE(spaced) << t.where << ": no no-break space before \"" << c << "\" in \"" << s << "\"";
        }
        for (size_t at = s.find("\xc2\xab"); at != std::string::npos; at = s.find("\xc2\xab", at + 1))
            EXPECT_EQ(0, s.compare(at + 2, 2, nbsp)) << t.where << ": \"" << s << "\"";
        for (size_t at = s.find("\xc2\xbb"); at != std::string::npos; at = s.find("\xc2\xbb", at + 1))
            EXPECT_TRUE(at >= 2 && s.compare(at - 2, 2, nbsp) == 0) << t.where << ": \"" << s << "\"";
        // A number of five digits or more reads in groups of three (4 194 303 ko); digits
        // within a word, an address, a path or a format are no number.
        for (size_t at = 0; at < s.size();) {
            if (!std::isdigit(static_cast<unsigned char>(s[at]))) {
                ++at;
                continue;
            }
            size_t end = at;
            while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end])))
                ++end;
            const auto partOfAWord = [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("._:/#%\\-", c);
            };
            const bool number = (at == 0 || !partOfAWord(s[at - 1])) && (end == s.size() || !partOfAWord(s[end]));
            EXPECT_FALSE(number && end - at >= 5) << t.where << ": \"" << s << "\" has " << s.substr(at, end - at);
            at = end;
        }
        // Stray blanks: doubled, or at either end of a text that is not a piece of a sentence.
        EXPECT_EQ(std::string::npos, s.find("  ")) << t.where << ": \"" << s << "\"";
        const bool piece = t.where.starts_with("manual") || t.where.find(".cpp:") != std::string::npos ||
                           t.where.find(".h:") != std::string::npos;
        if (!piece && !s.empty()) {
            EXPECT_NE(' ', s.front()) << t.where << ": \"" << s << "\"";
            EXPECT_NE(' ', s.back()) << t.where << ": \"" << s << "\"";
        }
    }
}
