#pragma once
// One line of a port capture entry, and one slot of a port's capture ring: the text in pieces,
// each with the kind that tells the view how to show it.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/gstr.h"
#include "platform/windowpost.h"

// How a piece is shown.
namespace captureKind {
constexpr int32_t header = 0;  // time of day, " - " and, in some entries, the label
constexpr int32_t label = 1;   // a label that is a piece of its own
constexpr int32_t data = 2;    // received bytes that are not marked
constexpr int32_t sent = 3;    // sent bytes
constexpr int32_t around = 4;  // around a matched reply value, a prefix or a suffix
constexpr int32_t matched = 5; // a reply value that carries named data, or the found text
constexpr int32_t message = 6; // an error code element, a matched pattern, a recognised message
}

class gcaptureLine {
public:
    std::vector<gstr> parts;
    std::vector<int32_t> kinds;
    // Per piece: the device bytes that it shows rendered, so that it can be shown the other
    // way; the null string for a piece of text.
    std::vector<gstr> bytes;
    int32_t selected = 0;
    int32_t length = 0;
    // How the byte pieces are rendered: 1 as hexadecimal numbers, 0 as text.
    int32_t hexadecimal = 0;
    // The first line of an entry: the day of its time, which the view leaves out and a saved
    // capture gives; empty on the other lines.
    gstr date;

    // Device bytes as hexadecimal numbers ("41 0D ") or as text with escapes ("A\r").
    static gstr& formatBytes(gstr& out, const char* data, int32_t count, bool asNumbers);

    void addPart(gstr text, int32_t kind);
    // A piece of device bytes, rendered as asNumbers says.
    void addBytes(const char* data, int32_t count, int32_t kind, bool asNumbers);
    // Renders every byte piece again, as asNumbers says.
    void render(bool asNumbers);
    // Appends to the last piece (a new header piece when there is none).
    void extendLastPart(const gstr& text);
    // The pieces joined.
    gstr text() const;
    void clear();
};

// A capture entry on its way from a port's thread to the capture view: two lines (three for an
// exchange whose command expects no reply). The count posted with it says how many are filled.
class gcaptureEntry : public gmessagePayload {
public:
    explicit gcaptureEntry(int32_t lineCount) : lines(static_cast<size_t>(lineCount)) {}
    std::vector<gcaptureLine> lines;
};
