#pragma once
// The termios form of serial line settings, apart from the device so that it can be checked on
// its own (pseudo-terminals keep neither data bits nor parity). Used by serialport.cpp.
#include <termios.h>

#include "platform/serialport.h"

// Makes t a raw line with the settings; codes outside their ranges keep what t had.
// False when the baud rate or the number of data bits has no termios form.
bool composeSerialTermios(termios& t, const serialSettings& settings);

// The baud rate of a termios speed code; 0 when it is none of the standard rates.
int32_t serialBaudRateOf(speed_t code);
