#pragma once
// What the example's pump answers to its four requests, each ended by a carriage return. The
// simulator sends them and the tests of the example station expect them, so that the station's
// masks are checked against the very bytes the pump writes.
#include <cstdio>
#include <string>

namespace pumpReplies {

// Each reply begins with its request's letter and "=": the station's masks search their
// prefixes anywhere in what arrives, and no reply holds another's prefix, so that a late reply
// (the pump, back from a stall, answers every request that waited) is never taken for another.

// "S?": the state, two hexadecimal digits; bit 2 is the fault.
inline std::string state(bool fault) { return fault ? "S=04\r" : "S=00\r"; }

// "N?": the tank's level in %, one decimal and at least two integer digits ("05.0"), as the
// example's pattern "##.#" expects.
inline std::string level(double percent)
{
    char reply[16];
    std::snprintf(reply, sizeof reply, "N=%04.1f\r", percent);
    return reply;
}

// "T?": the pump's message.
inline std::string message(bool maintenance) { return maintenance ? "T=Maintenance requise\r" : "T=En service\r"; }

// "M?": the mode, one digit (0 stopped, 1 manual, 2 automatic).
inline std::string mode(int number) { return "M=" + std::to_string(number) + "\r"; }

}
