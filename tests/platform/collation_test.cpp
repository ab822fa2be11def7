// The order of names in the lists an operator reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/collation.h"
#include "support/collationLocale.h"

namespace {
using names = std::vector<std::string>;

// Names that compare equal must keep their input order, so the sort has to be stable; the three
// spellings of "pompe" below would otherwise come out in an unspecified order.
names sorted(names list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const std::string& a, const std::string& b) { return compareForDisplay(a, b) < 0; });
    return list;
}
}

TEST(displayCollation, FrenchNamesSortAsAFrenchReaderExpectsLetterCaseAside)
{
    collationLocaleScope french;
    if (!french.active())
        GTEST_SKIP() << "no French locale on this system (tools/install-deps makes fr_FR.UTF-8)";
    // Windows-1252: \xC9 is É, \xE9 é, \xE8 è, \xEA ê.
    EXPECT_EQ((names{"abc", "Eau", "\xC9t\xE9", "Zone"}), sorted({"abc", "Eau", "Zone", "\xC9t\xE9"}));
    // The literal is cut after \xE9 because a hex escape takes in all hex digits that follow, and
    // the "c" of "clair" is one.
    EXPECT_EQ((names{"\xE9"
                     "clair",
                     "Ecluse", "\xE8re", "\xEAtre", "Z"}),
              sorted({"Z", "\xEAtre", "\xE8re", "Ecluse",
                      "\xE9"
                      "clair"}));
    EXPECT_EQ(0, compareForDisplay("eau", "EAU")) << "letter case aside: a sort keeps them as they came";
    EXPECT_EQ((names{"Pompe", "pompe", "POMPE"}), sorted({"Pompe", "pompe", "POMPE"}));
    EXPECT_LT(compareForDisplay("", "a"), 0);
    EXPECT_EQ(0, compareForDisplay("", ""));
}

TEST(displayCollation, AnInstalledOrderTakesOverUntilRemoved)
{
    // Negating the byte comparison reverses the order: "b" against "a" gives a negative result, so
    // "b" comes first.
    setDisplayCollation([](std::string_view a, std::string_view b) { return -a.compare(b); });
    EXPECT_EQ((names{"b", "a"}), sorted({"a", "b"}));
    // The installed order outlives the call that set it, so it is removed here before later tests
    // compare names.
    setDisplayCollation(nullptr);
    EXPECT_EQ((names{"a", "b"}), sorted({"b", "a"}));
}
