/*
 * Tries a fixed list of locales in order, keeps the first installed one whose decimal mark is not
 * ".", and restores the former locale at the end.
 */
#include "support/numericLocale.h"

#include <clocale>
#include <cstring>

numericLocaleScope::numericLocaleScope()
{
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale may overwrite the string it returned.
    previous = current ? current : "C";
    static const char* const candidates[] = {
        "fr_FR.UTF-8", "fr_FR.utf8",  "de_DE.UTF-8", "de_DE.utf8",  "fr_FR",       "de_DE",       "fr_FR@euro",
        "de_DE@euro",  "it_IT.UTF-8", "es_ES.UTF-8", "nl_NL.UTF-8", "pt_BR.UTF-8", "ru_RU.UTF-8",
    };
    for (const char* candidate : candidates) {
        if (!std::setlocale(LC_NUMERIC, candidate))
            continue;
        if (std::strcmp(std::localeconv()->decimal_point, ".") != 0) {
            name = candidate;
            return;
        }
    }
    // A candidate rejected for its "." mark may still be in force here.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

numericLocaleScope::~numericLocaleScope() { std::setlocale(LC_NUMERIC, previous.c_str()); }
