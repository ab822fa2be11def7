/*
 * Builds one journal line from a loaded text, its subject, an optional name and the values, and
 * writes it shown and forwarded. The register form supplies a display name as the subject, the
 * operator form the signed-on name, and both end in journalChangeBy.
 */
#include "network/goperatorJournal.h"

#include <iterator>

#include "base/gregistryKey.h"
#include "base/plog.h"
#include "network/gsignOn.h"
#include "registers/gregister.h"

namespace {
constexpr int textNotStoredTillStop = 60335;
}

void journalChangeBy(const gstr& who, const gstr& subject, operatorChangeTexts texts, std::initializer_list<gstr> values,
                     bool stored, changeScope scope)
{
    // Ten slots: the subject and a name leave eight for values, and further ones are left out.
    // Unused slots get the null string, since all ten are dereferenced below.
    const gstr* a[10];
    size_t n = 0;
    a[n++] = &subject;
    if (!who.isEmpty())
        a[n++] = &who;
    for (const gstr& value : values)
        if (n < std::size(a))
            a[n++] = &value;
    for (; n < std::size(a); ++n)
        a[n] = &gstr::nullString;
    gstr text;
    text.appendFormat(gstr::loaded(who.isEmpty() ? texts.anonymous : texts.by), *a[0], *a[1], *a[2], *a[3], *a[4], *a[5], *a[6],
                      *a[7], *a[8], *a[9]);
    if (!stored && scope == changeScope::console) {
        gstr line;
        line.appendFormat(gstr::loaded(textNotStoredTillStop), text);
        // The wrapping text already tells of the refusal, so settingChangeLine must not be told of
        // it again.
        text = line;
        stored = true;
    }
    plog::write(settingChangeLine(text, stored), plogKind::ordinary, plogWindow::shown, plogReach::forwarded);
}

void journalOperatorChange(const gstr& subject, operatorChangeTexts texts, std::initializer_list<gstr> values, bool stored)
{
    journalChangeBy(signedOnName(), subject, texts, values, stored);
}

void journalRegisterChange(gregister& reg, operatorChangeTexts texts, std::initializer_list<gstr> values, bool stored)
{
    gstr name;
    reg.getDisplayName(name, gstr("^1"));
    journalOperatorChange(name, texts, values, stored);
}
