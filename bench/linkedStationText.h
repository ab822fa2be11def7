/*
 * Builds the station text in memory in two passes, registers first, then the screens whose
 * indicators refer to them by name; equal arguments give equal text.
 */
#pragma once
// The station file of the linked-station benchmarks: N bistate registers, each with a title, one
// in three latching, and (withScreens) a screen of 100 state indicators per 100 registers.
#include <cstdint>
#include <string>

inline std::string linkedStationText(int64_t registers, bool withScreens)
{
    constexpr int64_t registersPerScreen = 100;
    std::string text;
    text.reserve(static_cast<size_t>(registers) * 260);
    for (int64_t i = 0; i < registers; ++i) {
        // The indicators' REGISTER lines below spell this same name, so change both together.
        text.append("BISTATE_REG \"Pompe ").append(std::to_string(i)).append("\"\n");
        text.append("    TITLE \"Pompe de relevage ").append(std::to_string(i)).append("\"\n");
        text.append(i % 3 == 0 ? "    LEVEL LATCHING ALARM\nEND\n" : "    LEVEL ALARM\nEND\n");
    }
    // Rounds up to keep a partly filled last screen: 250 registers give screens 0, 1 and 2, the
    // last with 50 indicators.
    for (int64_t s = 0; withScreens && s * registersPerScreen < registers; ++s) {
        text.append("SCREEN \"Vue ").append(std::to_string(s)).append("\"\n    BOUNDS 0,0,1000,1000\n");
        for (int64_t r = s * registersPerScreen; r < (s + 1) * registersPerScreen && r < registers; ++r) {
            // Ten columns by ten rows, 90 apart: register 237 lands at 630,270, and the furthest
            // indicator ends at 890,830, within the screen's bounds.
            const int64_t x = (r % 10) * 90, y = ((r / 10) % 10) * 90;
            text.append("    BISTATE_IND TEXT\n        BOUNDS ")
                .append(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(x + 80) + "," + std::to_string(y + 20))
                .append("\n        REGISTER \"Pompe ")
                .append(std::to_string(r))
                .append("\"\n");
            text.append("        ON_STATE\n            TEXT \"En marche\"\n"
                        "            STYLE COURIER, NORMAL, 10, LEFT, 00-00-00\n        END\n    END\n");
        }
        text.append("END\n");
    }
    return text;
}
