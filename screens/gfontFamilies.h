#pragma once
// The eight font families that the station's text styles name: DEFAULT, ALTERNATE, SERIF,
// SANS SERIF, MONOSPACE, HELVETICA, TIMES and COURIER. A family word names no system font by
// itself: the start-up tells each family the face that draws it. DEFAULT is also the family of
// last resort, for a family word a linked computer knows and this console does not.
//
// The table is complete before any thread starts and only read afterwards; faces are set once,
// at start-up, before a station is read.
#include <string>

#include "base/gobject.h"

class gfontFamily : public gkeywordName {
public:
    explicit gfontFamily(const char* word, const char* face) : gkeywordName(word), face(face) {}

    // Empty: the face of the desktop's default GUI font.
    std::string face;
};

// The family of a word, letter case ignored; null for none.
const gfontFamily* findFontFamily(const gstr& word);
const gfontFamily& defaultFontFamily();
// The face that draws a family (start-up); false for a word that is no family.
bool setFontFamilyFace(const gstr& word, const std::string& face);
