/*
 * Builds a capture line from three parallel vectors: shown text, kind and source bytes. addPart
 * extends all three together and addBytes then fills in the source bytes, from which render can
 * rebuild the text in the other form. Changes to the parts also adjust length, which holds the sum
 * of their lengths.
 */
#include "drivers/gcaptureLine.h"

#include <utility>

gstr& gcaptureLine::formatBytes(gstr& out, const char* data, int32_t count, bool asNumbers)
{
    gstr raw(data ? data : "", data ? count : 0);
    if (asNumbers) {
        out.setToHexDump(raw);
    } else {
        out = "";
        out.appendEscaped(raw, false);
    }
    return out;
}

void gcaptureLine::addPart(gstr text, int32_t kind)
{
    length += text.length;
    parts.push_back(std::move(text));
    kinds.push_back(kind);
    // The null entry keeps the indexes in step and marks the part as plain text, which render
    // passes over.
    bytes.emplace_back();
}

void gcaptureLine::addBytes(const char* data, int32_t count, int32_t kind, bool asNumbers)
{
    gstr rendered;
    addPart(formatBytes(rendered, data, count, asNumbers), kind);
    bytes.back() = gstr(data ? data : "", data ? count : 0);
    hexadecimal = asNumbers ? 1 : 0;
}

void gcaptureLine::render(bool asNumbers)
{
    hexadecimal = asNumbers ? 1 : 0;
    for (size_t i = 0; i < parts.size() && i < bytes.size(); ++i) {
        if (bytes[i].isNull())
            continue;
        // The old length goes out before the new one comes in: byte 0x41 counts 1 as "A" and 3 as
        // "41 ".
        length -= parts[i].length;
        formatBytes(parts[i], bytes[i].data, bytes[i].length, asNumbers);
        length += parts[i].length;
    }
}

void gcaptureLine::extendLastPart(const gstr& text)
{
    if (parts.empty()) {
        addPart(text, captureKind::header);
        return;
    }
    parts.back().append(text);
    length += text.length;
}

gstr gcaptureLine::text() const
{
    gstr joined("");
    for (const gstr& p : parts)
        joined.append(p);
    return joined;
}

void gcaptureLine::clear()
{
    parts.clear();
    kinds.clear();
    bytes.clear();
    selected = 0;
    length = 0;
    hexadecimal = 0;
    date = gstr();
}
