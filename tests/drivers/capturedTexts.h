#pragma once
// What each capture entry posted so far says, its lines joined with "|" and the time of day of
// its header left out (it varies). Other posts are taken and dropped. faults, when given, gets
// for each entry whether its head line shows a fault (a piece of captureKind::label, in red).
#include <algorithm>
#include <string>
#include <vector>

#include "base/gwindowMessageLink.h"
#include "drivers/gcaptureLine.h"
#include "platform/textcodec.h"
#include "support/recordingPoster.h"

inline std::vector<std::string> capturedTexts(recordingPoster& poster, std::vector<bool>* faults = nullptr)
{
    std::vector<std::string> out;
    for (auto& p : poster.take()) {
        if (p.message.message != gwindowMessageLink::captureMessage)
            continue;
        auto* entry = static_cast<gcaptureEntry*>(p.message.payload.get());
        std::string text;
        if (faults && p.message.wParam > 0) {
            const std::vector<int32_t>& kinds = entry->lines[0].kinds;
            faults->push_back(std::find(kinds.begin(), kinds.end(), captureKind::label) != kinds.end());
        }
        for (uint64_t i = 0; i < p.message.wParam; ++i) {
            const gcaptureLine& l = entry->lines[i];
            std::string line = cp1252ToUtf8(l.text().c_str());
            if (!l.kinds.empty() && l.kinds[0] == captureKind::header)
                line = line.substr(line.find(" - ") + 3);
            text += (i ? "|" : "") + line;
        }
        out.push_back(text);
    }
    return out;
}
