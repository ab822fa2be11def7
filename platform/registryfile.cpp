#include "platform/registryfile.h"

#include "platform/charclass.h"
#include "platform/textcodec.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace {
const char header[] = "M.O.R.V.I.K. Registry Version ";
const char version[] = "1";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// An export's first line, before the header, and its last: a text cut short (a copy to a full
// disk, an interrupted transfer, an export killed while it wrote in place) keeps the first and
// loses the last. The last counts the key and value lines between them, so that lines lost
// inside (or added) are found too. Comments to every other reader of the form, an earlier
// version too: it imports such an export as a text written by hand.
const char exportFirstLine[] = "; Réglages de M.O.R.V.I.K. exportés par morvik --export-settings, jusqu'à la ligne «\u00a0; "
                               "fin de l'export\u00a0», qui compte ses clés et ses valeurs";
// An earlier version's first line: its last line has no count.
const char uncountedFirstLine[] =
    "; Réglages de M.O.R.V.I.K. exportés par morvik --export-settings, jusqu'à la ligne «\u00a0; fin de l'export\u00a0»";
const char exportLastLine[] = "; fin de l'export";
const char nbsp[] = "\u00a0";

// The key and value lines of an export, as its last line counts them.
struct lineCount {
    size_t keys = 0;
    size_t values = 0;
    bool operator==(const lineCount&) const = default;
};

std::string countText(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n > 1 ? many : one); }

std::string lastLineOf(const lineCount& count)
{
    return std::string(exportLastLine) + "\u00a0: " + countText(count.keys, "clé", "clés") + " et " +
           countText(count.values, "valeur", "valeurs");
}

// An export's last line: without a count (an earlier version's), with one, or begun as one and
// not read to its end (cut, or damaged).
enum class lastLine { none, uncounted, counted, damaged };

// Reads "; fin de l'export : K clés et V valeurs", the word after each number in the number's
// form (singular up to 1), so that a line cut anywhere short of its end never reads.
lastLine readLastLine(std::string_view text, lineCount& count)
{
    if (text.substr(0, sizeof exportLastLine - 1) != exportLastLine)
        return lastLine::none;
    std::string_view rest = text.substr(sizeof exportLastLine - 1);
    if (rest.empty())
        return lastLine::uncounted;
    auto skipBlanks = [&rest] {
        for (;;) {
            if (!rest.empty() && isBlank(rest[0]))
                rest.remove_prefix(1);
            else if (rest.substr(0, sizeof nbsp - 1) == nbsp)
                rest.remove_prefix(sizeof nbsp - 1);
            else
                return;
        }
    };
    auto take = [&rest, &skipBlanks](std::string_view word) {
        skipBlanks();
        if (rest.substr(0, word.size()) != word)
            return false;
        rest.remove_prefix(word.size());
        return true;
    };
    auto takeNumber = [&rest, &skipBlanks](size_t& n, const char* one, const char* many) {
        skipBlanks();
        size_t digits = 0;
        n = 0;
        while (digits < rest.size() && digits < 12 && asciiIsDigit(static_cast<unsigned char>(rest[digits])))
            n = n * 10 + static_cast<size_t>(rest[digits++] - '0');
        if (digits == 0 || (digits < rest.size() && asciiIsDigit(static_cast<unsigned char>(rest[digits]))))
            return false;
        rest.remove_prefix(digits);
        skipBlanks();
        const std::string_view word = n > 1 ? many : one;
        if (rest.substr(0, word.size()) != word)
            return false;
        rest.remove_prefix(word.size());
        return rest.empty() || isBlank(rest[0]);
    };
    // "; fin de l'exportation" and the like are comments.
    if (!isBlank(rest[0]) && rest[0] != ':' && rest.substr(0, sizeof nbsp - 1) != nbsp)
        return lastLine::none;
    if (!take(":") || !takeNumber(count.keys, "clé", "clés") || !take("et") || !takeNumber(count.values, "valeur", "valeurs"))
        return lastLine::damaged;
    skipBlanks();
    return rest.empty() ? lastLine::counted : lastLine::damaged;
}

std::string headerLine() { return std::string(header) + version; }

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && registryNamesEqual(text.substr(0, prefix.size()), prefix);
}

void appendEscapedText(std::string& out, std::string_view bytes)
{
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += asciiHexDigit(c >> 4, true);
            out += asciiHexDigit(c, true);
        } else if (c >= 0x80) {
            out += cp1252ToUtf8(std::string_view(&ch, 1));
        } else {
            out += ch;
        }
    }
}

void appendHexList(std::string& out, std::string_view bytes, size_t column)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            out += ',';
            ++column;
            if (column > 76) {
                out += "\\\n  ";
                column = 2;
            }
        }
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        out += asciiHexDigit(c >> 4, true);
        out += asciiHexDigit(c, true);
        column += 2;
    }
}

// The lines of the file, read one after the other with their numbers.
class lineReader {
public:
    explicit lineReader(std::string_view text) : rest(text)
    {
        if (rest.substr(0, 3) == "\xEF\xBB\xBF")
            rest.remove_prefix(3);
    }
    bool next(std::string_view& line)
    {
        if (rest.empty())
            return false;
        size_t end = rest.find('\n');
        line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        while (!line.empty() && isBlank(line.back()))
            line.remove_suffix(1);
        ++number;
        return true;
    }
    int number = 0;

private:
    std::string_view rest;
};

// Reads key lines under any of the given roots, each into its own tree.
class parser {
public:
    parser(std::string_view text, const char* const* rootNames, size_t rootCount)
        : lines(text), roots(rootNames), rootCount(rootCount)
    {}

    bool run(registryNode* trees, registryParseError& error, registryTextSummary* summary)
    {
        std::vector<registryNode> results(rootCount);
        registryNode* current = nullptr;
        bool headerSeen = false, commented = false;
        // The export whose last line is still to come (its first line's number, 0 for none),
        // whether that line promises a count, whether its header came; where the lines that a
        // last line counts began, and what they hold; the last line of an export that no text
        // followed yet (0: none); whether a key or value line went uncounted.
        int openExport = 0;
        bool counted = false, exportHeaderSeen = false, unchecked = false;
        int countedFrom = 1, endedAt = 0;
        lineCount seen;
        size_t allValues = 0;
        std::string_view line;
        while (lines.next(line)) {
            size_t start = 0;
            while (start < line.size() && isBlank(line[start]))
                ++start;
            std::string_view text = line.substr(start);
            commented |= !text.empty() && text[0] == ';';
            if (text == exportFirstLine || text == uncountedFirstLine) {
                if (openExport)
                    return fail(error, cutBefore(openExport));
                unchecked |= seen.keys + seen.values > 0;
                openExport = countedFrom = lines.number;
                counted = text == exportFirstLine;
                exportHeaderSeen = false;
                endedAt = 0;
                seen = {};
                continue;
            }
            lineCount told;
            const lastLine last = readLastLine(text, told);
            if (last == lastLine::damaged)
                return fail(error, "export coupé\u00a0: sa dernière ligne est incomplète (elle se lit «\u00a0" +
                                       std::string(exportLastLine) + "\u00a0: N clés et N valeurs\u00a0»)");
            if (last == lastLine::uncounted && openExport && counted)
                return fail(error, "export coupé\u00a0: sa dernière ligne a perdu son compte de clés et de valeurs (l'export "
                                   "commence ligne " +
                                       std::to_string(openExport) + ")");
            if (last == lastLine::counted && told != seen)
                return fail(error, "la dernière ligne de l'export compte " + countText(told.keys, "clé", "clés") + " et " +
                                       countText(told.values, "valeur", "valeurs") + ", l'export en a " +
                                       std::to_string(seen.keys) + " et " + std::to_string(seen.values) + " depuis la ligne " +
                                       std::to_string(countedFrom) +
                                       "\u00a0: des lignes y manquent ou y ont été ajoutées (après une modification à la main, "
                                       "corrigez ce compte)");
            if (last != lastLine::none) {
                unchecked |= last == lastLine::uncounted && seen.keys + seen.values > 0;
                openExport = 0;
                endedAt = lines.number;
                countedFrom = lines.number + 1;
                seen = {};
                current = nullptr;
                continue;
            }
            if (text.empty() || text[0] == ';')
                continue;
            if (text.substr(0, sizeof header - 1) == header) {
                // Texts joined one after the other repeat it; a key line must follow it anew.
                if (text.substr(sizeof header - 1) != version)
                    return fail(error, "version inconnue");
                if (openExport && exportHeaderSeen)
                    return fail(error, cutBefore(openExport));
                exportHeaderSeen = openExport != 0;
                headerSeen = true;
                endedAt = 0;
                current = nullptr;
                continue;
            }
            // What a failed copy or an export cut short leaves behind is not taken for a
            // store without settings.
            if (!headerSeen)
                return fail(error, "la ligne d'en-tête «\u00a0" + headerLine() + "\u00a0» manque avant cette ligne");
            // Nothing after an export is taken as a part of it, nor left unread.
            if (endedAt)
                return fail(error, "ligne après la dernière ligne de l'export (ligne " + std::to_string(endedAt) +
                                       ")\u00a0: un texte joint à l'export commence par la ligne d'en-tête «\u00a0" +
                                       headerLine() + "\u00a0»");
            if (text[0] == '[') {
                current = keyLine(text, results);
                if (!current)
                    return fail(error, problem);
                // A key given twice would take the values of both lines: which text holds is
                // the person's to say, and the count of an export could not tell.
                auto [key, added] = valueIndex.try_emplace(currentPath);
                if (!added)
                    return fail(error, "clé déjà donnée ligne " + std::to_string(key->second.line) +
                                           "\u00a0: une clé se donne une fois, avec toutes ses valeurs");
                key->second.line = lines.number;
                currentValues = &key->second;
                ++seen.keys;
                continue;
            }
            if (!current)
                return fail(error, "valeur en dehors d'une clé");
            ++seen.values;
            ++allValues;
            registryValue value;
            if (!valueLine(text, value))
                return fail(error, problem);
            if (value.name.size() > registryValueNameLimit)
                return fail(error, "nom de valeur de plus de " + std::to_string(registryValueNameLimit) + " octets");
            if (value.boundedSize() > registryValueSizeLimit)
                return fail(error, "valeur de plus de " + std::to_string(registryValueSizeLimit) + " octets");
            // A name given twice (in any letter case): the import would keep one line of the two.
            auto [at, added] = currentValues->valueLines.try_emplace(foldedName(value.name), lines.number);
            if (!added)
                return fail(error, "valeur «\u00a0" + shownName(value.name) + "\u00a0» déjà donnée ligne " +
                                       std::to_string(at->second) + " dans cette clé");
            current->values.push_back(std::move(value));
        }
        if (!headerSeen) {
            lines.number = 1;
            return fail(error, std::string(commented ? "texte" : "texte vide,") + " sans la ligne d'en-tête «\u00a0" +
                                   headerLine() + "\u00a0»");
        }
        if (openExport) {
            ++lines.number;
            return fail(error, "export coupé\u00a0: sa dernière ligne «\u00a0" + std::string(exportLastLine) +
                                   "\u00a0» manque (l'export commence ligne " + std::to_string(openExport) + ")");
        }
        // The version line alone (or keys without a value) would empty the settings, as the
        // empty text would.
        if (allValues == 0)
            return fail(error, "texte sans aucune valeur\u00a0: l'importer viderait les réglages");
        if (summary) {
            *summary = registryTextSummary{};
            summary->exported = !unchecked && seen.keys + seen.values == 0;
            for (const registryNode& root : results)
                count(root, *summary);
            // The keys the text names, not the parents their paths make: an export names every
            // key, a hand-written text only those it gives.
            summary->keys = static_cast<size_t>(
                std::count_if(valueIndex.begin(), valueIndex.end(), [](const auto& key) { return key.first.size() > 1; }));
        }
        for (size_t i = 0; i < rootCount; ++i)
            trees[i] = std::move(results[i]);
        return true;
    }

private:
    static std::string foldedName(std::string_view name)
    {
        std::string out(name);
        for (char& c : out)
            c = static_cast<char>(asciiToUpper(static_cast<unsigned char>(c)));
        return out;
    }

    // A value's name as a reason shows it: "@" for the unnamed one, a long one cut short.
    static std::string shownName(const std::string& name)
    {
        constexpr size_t shown = 60;
        if (name.empty())
            return "@";
        return name.size() <= shown ? cp1252ToUtf8(name) : cp1252ToUtf8(std::string_view(name).substr(0, shown)) + "…";
    }

    static std::string cutBefore(int exportLine)
    {
        return "export coupé avant cette ligne\u00a0: la dernière ligne «\u00a0" + std::string(exportLastLine) +
               "\u00a0» de l'export commencé ligne " + std::to_string(exportLine) + " manque";
    }

    static void count(const registryNode& node, registryTextSummary& summary)
    {
        summary.values += node.values.size();
        for (const registryNode& child : node.children)
            count(child, summary);
    }

    bool fail(registryParseError& error, const std::string& reason)
    {
        error.line = lines.number;
        error.reason = reason;
        return false;
    }

    registryNode* keyLine(std::string_view text, std::vector<registryNode>& trees)
    {
        size_t close = text.rfind(']');
        if (close != text.size() - 1) {
            problem = "ligne de clé sans son «\u00a0]\u00a0» final";
            return nullptr;
        }
        std::string_view path = text.substr(1, close - 1);
        size_t which = 0;
        while (which < rootCount) {
            std::string_view rootName(roots[which]);
            if (startsWithNoCase(path, rootName) && (path.size() == rootName.size() || path[rootName.size()] == '\\'))
                break;
            ++which;
        }
        if (which == rootCount) {
            problem = "clé en dehors de " + std::string(roots[0]);
            for (size_t i = 1; i < rootCount; ++i)
                problem += std::string(i + 1 == rootCount ? " et " : ", ") + roots[i];
            return nullptr;
        }
        path.remove_prefix(std::string_view(roots[which]).size());
        registryNode* node = &trees[which];
        currentPath.assign(1, static_cast<char>('0' + which));
        if (path.empty())
            return node;
        path.remove_prefix(1);
        // The store's bounds, checked before the path is taken apart: each name of a deep
        // path costs the whole path again.
        std::string bytes = utf8ToCp1252(path);
        if (bytes.size() > registryKeyPathLimit) {
            problem = "chemin de clé de plus de " + std::to_string(registryKeyPathLimit) + " octets";
            return nullptr;
        }
        if (static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\\')) >= registryKeyDepthLimit) {
            problem = "clé de plus de " + std::to_string(registryKeyDepthLimit) + " niveaux";
            return nullptr;
        }
        std::vector<std::string> names;
        if (!splitRegistryPath(bytes, names)) {
            problem = "nom de clé vide";
            return nullptr;
        }
        // Keys are found through their folded paths, not by walking their siblings: an export of
        // a station's registers puts tens of thousands of keys under one parent.
        std::string folded(1, static_cast<char>('0' + which));
        for (auto& name : names) {
            folded += '\\';
            folded += foldedName(name);
            auto [at, added] = childIndex.try_emplace(folded, node->children.size());
            if (added)
                node->children.push_back(registryNode{name, {}, {}});
            node = &node->children[at->second];
        }
        currentPath = std::move(folded);
        return node;
    }

    // A quoted text at text[pos] (which is '"'); pos moves past the closing quote.
    bool quoted(std::string_view text, size_t& pos, std::string& out)
    {
        ++pos;
        std::string run;
        auto flush = [&] {
            out += utf8ToCp1252(run);
            run.clear();
        };
        while (pos < text.size() && text[pos] != '"') {
            if (text[pos] != '\\') {
                run += text[pos++];
                continue;
            }
            flush();
            if (pos + 1 >= text.size()) {
                problem = "texte sans son guillemet final";
                return false;
            }
            char e = text[pos + 1];
            pos += 2;
            switch (e) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case '0': out += '\0'; break;
            case 'x': {
                int hi = pos < text.size() ? asciiHexValue(text[pos]) : -1;
                int lo = pos + 1 < text.size() ? asciiHexValue(text[pos + 1]) : -1;
                if (hi < 0 || lo < 0) {
                    problem = "«\u00a0\\x\u00a0» sans deux chiffres hexadécimaux";
                    return false;
                }
                out += static_cast<char>(hi * 16 + lo);
                pos += 2;
                break;
            }
            default: problem = std::string("séquence d'échappement inconnue «\u00a0\\") + e + "\u00a0»"; return false;
            }
        }
        flush();
        if (pos >= text.size()) {
            problem = "texte sans son guillemet final";
            return false;
        }
        ++pos;
        return true;
    }

    bool valueLine(std::string_view text, registryValue& value)
    {
        size_t pos = 0;
        if (text[0] == '@') {
            pos = 1;
        } else if (text[0] == '"') {
            if (!quoted(text, pos, value.name))
                return false;
        } else {
            problem = "ligne qui n'est ni une clé ni une valeur";
            return false;
        }
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        if (pos >= text.size() || text[pos] != '=') {
            problem = "valeur sans «\u00a0=\u00a0»";
            return false;
        }
        ++pos;
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        std::string_view data = text.substr(pos);
        if (!data.empty() && data[0] == '"') {
            size_t p = 0;
            std::string s;
            if (!quoted(data, p, s))
                return false;
            if (p != data.size()) {
                problem = "caractères après une valeur de texte";
                return false;
            }
            value.type = registryString;
            value.data = std::move(s);
            value.data += '\0';
            return true;
        }
        if (startsWithNoCase(data, "dword:")) {
            std::string_view digits = data.substr(6);
            if (digits.empty() || digits.size() > 8) {
                problem = "dword sans un à huit chiffres hexadécimaux";
                return false;
            }
            uint32_t n = 0;
            for (char c : digits) {
                int d = asciiHexValue(c);
                if (d < 0) {
                    problem = "dword sans un à huit chiffres hexadécimaux";
                    return false;
                }
                n = n * 16 + static_cast<uint32_t>(d);
            }
            value = registryValue::dword(std::move(value.name), n);
            return true;
        }
        if (startsWithNoCase(data, "hex")) {
            size_t p = 3;
            uint32_t type = registryBinary;
            if (p < data.size() && data[p] == '(') {
                ++p;
                uint32_t n = 0;
                size_t digits = 0;
                while (p < data.size() && asciiHexValue(data[p]) >= 0 && digits < 8) {
                    n = n * 16 + static_cast<uint32_t>(asciiHexValue(data[p++]));
                    ++digits;
                }
                if (digits == 0 || p >= data.size() || data[p] != ')') {
                    problem = "type invalide dans «\u00a0hex(...)\u00a0»";
                    return false;
                }
                ++p;
                type = n;
            }
            if (p >= data.size() || data[p] != ':') {
                problem = "genre de valeur inconnu";
                return false;
            }
            value.type = type;
            return hexList(data.substr(p + 1), value.data);
        }
        problem = "genre de valeur inconnu";
        return false;
    }

    bool hexList(std::string_view text, std::string& out)
    {
        for (;;) {
            size_t p = 0;
            while (p < text.size() && isBlank(text[p]))
                ++p;
            if (p == text.size())
                return true;
            if (text[p] == '\\' && p + 1 == text.size()) {
                // Continued on the next line (only after a comma or at the start of the list).
                std::string_view line;
                if (!lines.next(line)) {
                    problem = "liste hex poursuivie au-delà de la fin du fichier";
                    return false;
                }
                text = line;
                continue;
            }
            int hi = p < text.size() ? asciiHexValue(text[p]) : -1;
            int lo = p + 1 < text.size() ? asciiHexValue(text[p + 1]) : -1;
            if (hi < 0 || lo < 0) {
                problem = "octet invalide dans une liste hex";
                return false;
            }
            out += static_cast<char>(hi * 16 + lo);
            p += 2;
            while (p < text.size() && isBlank(text[p]))
                ++p;
            if (p == text.size())
                return true;
            if (text[p] != ',') {
                problem = "octet invalide dans une liste hex";
                return false;
            }
            text = text.substr(p + 1);
            size_t q = 0;
            while (q < text.size() && isBlank(text[q]))
                ++q;
            if (q == text.size()) {
                problem = "liste hex terminée par une virgule";
                return false;
            }
        }
    }

    lineReader lines;
    const char* const* roots;
    size_t rootCount;
    std::string problem;
    // Folded path of each key met (its root's number first) -> its place among its parent's
    // children; nothing is removed while parsing, so the places stay valid.
    std::unordered_map<std::string, size_t> childIndex;
    // The keys the text names, by folded path: the line of each, and the line of each of its
    // values by folded name (a key of a hundred thousand values took minutes when each line
    // looked through the values before it).
    struct namedKey {
        int line = 0;
        std::unordered_map<std::string, int> valueLines;
    };
    std::unordered_map<std::string, namedKey> valueIndex;
    std::string currentPath;
    namedKey* currentValues = nullptr;
};

void formatNode(std::string& out, const registryNode& node, const std::string& path, bool isRoot, lineCount& count)
{
    if (!isRoot || !node.values.empty()) {
        ++count.keys;
        count.values += node.values.size();
        out += '[';
        out += cp1252ToUtf8(path);
        out += "]\n";
        for (const auto& v : node.values) {
            size_t lineStart = out.size();
            if (v.name.empty()) {
                out += '@';
            } else {
                out += '"';
                appendEscapedText(out, v.name);
                out += '"';
            }
            out += '=';
            uint32_t n = 0;
            std::string text;
            if (v.asDword(n)) {
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "dword:%08x", n);
                out += buffer;
            } else if (v.asString(text)) {
                out += '"';
                appendEscapedText(out, text);
                out += '"';
            } else {
                if (v.type == registryBinary) {
                    out += "hex:";
                } else {
                    char buffer[24];
                    std::snprintf(buffer, sizeof buffer, "hex(%x):", v.type);
                    out += buffer;
                }
                appendHexList(out, v.data, out.size() - lineStart);
            }
            out += '\n';
        }
        out += '\n';
    }
    for (const auto& c : node.children)
        formatNode(out, c, path + "\\" + c.name, false, count);
}
}

registryNode* registryNode::child(std::string_view childName)
{
    for (auto& c : children)
        if (registryNamesEqual(c.name, childName))
            return &c;
    return nullptr;
}

const registryNode* registryNode::child(std::string_view childName) const
{
    return const_cast<registryNode*>(this)->child(childName);
}

const char* registryRootName(registryHive hive)
{
    return hive == registryHive::machine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

bool parseRegistryText(std::string_view text, const char* rootName, registryNode& root, registryParseError& error,
                       registryTextSummary* summary)
{
    parser p(text, &rootName, 1);
    return p.run(&root, error, summary);
}

bool parseRegistryExport(std::string_view text, registryNode& machine, registryNode& user, registryParseError& error,
                         registryTextSummary* summary)
{
    const char* roots[2] = {registryRootName(registryHive::machine), registryRootName(registryHive::user)};
    registryNode trees[2];
    parser p(text, roots, 2);
    if (!p.run(trees, error, summary))
        return false;
    machine = std::move(trees[0]);
    user = std::move(trees[1]);
    return true;
}

std::string registryExportStart()
{
    std::string out = exportFirstLine;
    out += '\n';
    out += header;
    out += version;
    out += "\n\n";
    return out;
}

std::string formatRegistryText(const registryNode& root, const char* rootName)
{
    std::string out = registryExportStart();
    lineCount count;
    formatNode(out, root, rootName, true, count);
    out += lastLineOf(count);
    out += '\n';
    return out;
}

std::string formatRegistryExport(const registryNode& machine, const registryNode& user)
{
    std::string out = registryExportStart();
    lineCount count;
    formatNode(out, machine, registryRootName(registryHive::machine), true, count);
    formatNode(out, user, registryRootName(registryHive::user), true, count);
    out += lastLineOf(count);
    out += '\n';
    return out;
}

bool splitRegistryPath(std::string_view path, std::vector<std::string>& names)
{
    names.clear();
    if (path.empty())
        return true;
    for (;;) {
        size_t cut = path.find('\\');
        std::string_view name = path.substr(0, cut);
        if (name.empty())
            return false;
        for (char c : name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return false;
        names.emplace_back(name);
        if (cut == std::string_view::npos)
            return true;
        path.remove_prefix(cut + 1);
    }
}
