/*
 * Tries three spellings of the French locale with newlocale and puts the first one the system has
 * into LC_ALL; the destructor changes nothing when none was found.
 */
#include "support/collationLocale.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

#include "platform/collation.h"

collationLocaleScope::collationLocaleScope()
{
    if (const char* current = std::getenv("LC_ALL"))
        previous = current;
    for (const char* candidate : {"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR"}) {
        locale_t probe = newlocale(LC_COLLATE_MASK, candidate, static_cast<locale_t>(0));
        if (!probe)
            continue;
        freelocale(probe);
        name = candidate;
        setenv("LC_ALL", candidate, 1);
        rereadCollationLocale();
        return;
    }
}

collationLocaleScope::~collationLocaleScope()
{
    if (!active())
        return;
    // An LC_ALL that was not set before is removed, not left empty.
    if (previous)
        setenv("LC_ALL", previous->c_str(), 1);
    else
        unsetenv("LC_ALL");
    rereadCollationLocale();
}
