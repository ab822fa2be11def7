#include "screens/gfontFamilies.h"

#include <cstring>
#include <memory>
#include <vector>

#include "base/jhash.h"

namespace {
struct familyTable {
    jhashWordTable table{250};
    std::vector<std::unique_ptr<gfontFamily>> families;

    familyTable()
    {
        // The stock fonts' faces (DEFAULT, ALTERNATE, MONOSPACE) are the desktop's; the others
        // name faces that font substitution maps onto what the machine has.
        const char* const entries[][2] = {
            {"DEFAULT", ""},
            {"ALTERNATE", ""},
            {"SERIF", "MS Serif"},
            {"SANS SERIF", "MS SansSerif"},
            {"MONOSPACE", "Monospace"},
            {"HELVETICA", "Arial"},
            {"TIMES", "Times New Roman"},
            {"COURIER", "Courier New"},
        };
        for (const auto& e : entries) {
            families.push_back(std::make_unique<gfontFamily>(e[0], e[1]));
            table.enter(families.back().get());
        }
    }
};

familyTable& families()
{
    // Never destroyed: styles keep pointers to their family for the program's whole life.
    static familyTable* t = new familyTable;
    return *t;
}
}

const gfontFamily* findFontFamily(const gstr& word)
{
    // The styles of a station image name a few families thousands of times in a row: the last
    // word asked on this thread, byte for byte, is answered without a look-up. The families
    // never go.
    thread_local struct {
        char word[32];
        int32_t length = -1;
        const gfontFamily* found = nullptr;
    } last;
    if (word.length == last.length &&
        (word.length == 0 || std::memcmp(word.data, last.word, static_cast<size_t>(word.length)) == 0))
        return last.found;
    const auto* found = static_cast<const gfontFamily*>(families().table.find(word));
    if (word.length < static_cast<int32_t>(sizeof last.word)) {
        if (word.length > 0)
            std::memcpy(last.word, word.data, static_cast<size_t>(word.length));
        last.length = word.length;
        last.found = found;
    }
    return found;
}

const gfontFamily& defaultFontFamily() { return *families().families.front(); }

bool setFontFamilyFace(const gstr& word, const std::string& face)
{
    auto* family = const_cast<gfontFamily*>(findFontFamily(word));
    if (!family)
        return false;
    family->face = face;
    return true;
}
