#include "platform/collation.h"

#include <atomic>
#include <cwctype>
#include <locale.h>
#include <mutex>
#include <string>
#include <vector>
#include <wchar.h>

#include "platform/textcodec.h"

namespace {
std::atomic<gdisplayCollation> installed{nullptr};

// The user's collation as newlocale builds it from the environment; the "C" one when the
// environment names a locale the system does not have.
class collationLocale {
public:
    locale_t get()
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!current)
            current = make();
        return current;
    }
    void reread()
    {
        std::lock_guard<std::mutex> hold(lock);
        // The old one is kept: a sort on another thread may still compare with it.
        if (current)
            retired.push_back(current);
        current = make();
    }

private:
    static locale_t make()
    {
        locale_t made = newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
        return made ? made : newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }
    std::mutex lock;
    locale_t current = static_cast<locale_t>(0);
    std::vector<locale_t> retired;
};

collationLocale& userLocale()
{
    // Never destroyed: lists may still be sorted while the program exits.
    static collationLocale& locale = *new collationLocale;
    return locale;
}

std::wstring folded(std::string_view text, locale_t locale)
{
    std::wstring wide = cp1252ToWide(text);
    for (wchar_t& c : wide)
        c = static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), locale));
    return wide;
}

int compareByLibrary(std::string_view a, std::string_view b)
{
    locale_t locale = userLocale().get();
    // Case is folded first: the library's collations rank upper and lower case apart.
    const int order = wcscoll_l(folded(a, locale).c_str(), folded(b, locale).c_str(), locale);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}
}

int compareForDisplay(std::string_view a, std::string_view b)
{
    const gdisplayCollation collation = installed.load(std::memory_order_acquire);
    return collation ? collation(a, b) : compareByLibrary(a, b);
}

void setDisplayCollation(gdisplayCollation collation) { installed.store(collation, std::memory_order_release); }

void rereadCollationLocale() { userLocale().reread(); }
