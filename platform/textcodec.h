#pragma once
// The system's text is Windows-1252 bytes; files names, the journal and Qt meet UTF-8.
#include <string>
#include <string_view>

std::string cp1252ToUtf8(std::string_view bytes);
// The characters of the bytes, one wide character each.
std::wstring cp1252ToWide(std::string_view bytes);
// Characters without a Windows-1252 byte become '?'. Invalid UTF-8 bytes are kept as they are.
std::string utf8ToCp1252(std::string_view text);
// True when the text is valid UTF-8 and holds at least one non-ASCII character.
bool isNonAsciiUtf8(std::string_view text);
