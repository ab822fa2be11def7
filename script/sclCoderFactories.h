#pragma once
// Where a program's DECODER and ENCODER lines get their entries: the value decoder and encoder
// families of the station objects make one for each kind word they build (ANALOG NUMBER,
// BISTATE, DIGITAL NUMBER, DIGITAL STRINGS, STRING), empty and ready for its own keywords.
#include <cstdint>

class gparseObject;

// A new entry of that kind, or null when no family builds that kind.
gparseObject* createScriptDecoder(int32_t kindToken);
gparseObject* createScriptEncoder(int32_t kindToken);
