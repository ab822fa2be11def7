#pragma once
// The items of a DATA list by their type words: ANALOG NUMBER, BIT FIELD, DIGITAL NUMBER,
// DIGITAL STRINGS, FIXED STRING, PROCESSOR, REGISTER STATUS and STRING. Null for a word that
// names no item type.
#include <cstdint>
#include <memory>

#include "definition/gdataItem.h"

std::unique_ptr<gdataItem> createDataItem(int32_t word);
