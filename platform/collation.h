#pragma once
// How names are ordered in the lists an operator reads (registers, stations, screens, the
// sorted lists of script dialogs): by the user's language, letter case aside, as the desktop
// sorts them ("abc", "Eau", "Été", "Zone" in French), never by the bytes.
//
// The order comes from the user's LC_COLLATE (LC_ALL, LC_COLLATE, then LANG) through the C
// library, unless the user-interface half installs its own, which it does at start-up so that
// the lists it sorts and the model's sorts agree. Texts are Windows-1252. Any thread.
#include <string_view>

// Negative when a comes first, positive when b does, 0 when the user's collation holds them
// equal (then a sort keeps them as they came).
int compareForDisplay(std::string_view a, std::string_view b);

// Installs the order (null: the C library's again). The function must be callable from any
// thread.
using gdisplayCollation = int (*)(std::string_view a, std::string_view b);
void setDisplayCollation(gdisplayCollation collation);

// The C library's order reads the environment once; this reads it again (tests that change it).
void rereadCollationLocale();
