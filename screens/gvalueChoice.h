#pragma once
// How an indicator of an analog register picks one of the register's values: the newest, or the
// first smallest or largest. The numbers travel in the indicators' records.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/gstr.h"

class gbyteStream;

namespace valueChoice {
enum mode : int32_t { notGiven = 0, newest = 1, smallest = 2, largest = 3 };

// VALUE, MINIMUM or MAXIMUM; notGiven for any other word.
int32_t ofWord(int32_t word);

// The index of the value the mode chooses in a list that is not empty, oldest first.
size_t chosenIndex(const std::vector<double>& values, int32_t mode);

// A mode byte of a record; one outside 1 to 3 is fsocketError::badData.
int32_t read(gbyteStream& stream);

// "name, VALUE | MINIMUM | MAXIMUM, first, second" with finite numbers: 0, or setter::badValue
// with nothing stored.
int parseRegisterLine(const gstr& value, gstr& name, int32_t& chosen, double& first, double& second);
}
