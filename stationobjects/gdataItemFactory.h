#pragma once
// The items of a DATA list by their type words: ANALOG NUMBER, DIGITAL NUMBER and DIGITAL
// STRINGS. Null for a word that names no item type.
#include <cstdint>
#include <memory>

#include "definition/gdataItem.h"

std::unique_ptr<gdataItem> createDataItem(int32_t word);
