#pragma once
// What a window shows of a text that a program, a device or another computer gave. A person
// reads a few screens of it at most, while a window lays out every character it is handed: a
// text of megabytes would hold the user-interface thread for minutes and take hundreds of
// megabytes of the window library. Such a text is shortened before it leaves for a window,
// and says so: its first longestShownText bytes, then the mark " … [texte coupé, N octets]"
// with the count of the bytes left out. Texts are Windows-1252: a byte is a character, so a
// shortened text never ends inside one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The most bytes of a text that a window shows before its mark: some fifty lines of a wide box.
constexpr size_t longestShownText = 4096;
// Room for the longest mark: a text that is longer than what a window shows by no more than
// that is shown whole, so that a text shortened once (a program's print line) keeps its count
// wherever it is shown next.
constexpr size_t shownMarkRoom = 48;

inline bool isShownWhole(size_t length) { return length <= longestShownText + shownMarkRoom; }
// The mark that ends a text of which leftOut bytes are not shown.
std::string shortenedTextMark(uint64_t leftOut);
// The text as a window shows it: the text itself when it is shown whole, else its first
// longestShownText bytes and the mark.
std::string shownText(std::string_view text);
