/*
 * Cuts a long text for display and appends a mark that counts the bytes left out.
 */
#include "platform/shownText.h"

#include "platform/textcodec.h"

std::string shortenedTextMark(uint64_t leftOut)
{
    return utf8ToCp1252(" … [texte coupé, " + std::to_string(leftOut) + (leftOut > 1 ? " octets]" : " octet]"));
}

std::string shownText(std::string_view text)
{
    if (isShownWhole(text.size()))
        return std::string(text);
    // 4144 bytes are still shown whole; 4145 become the first 4096 and a mark for 49.
    std::string shown(text.substr(0, longestShownText));
    shown += shortenedTextMark(text.size() - longestShownText);
    return shown;
}
