/*
 * Keeps the default GUI character size, its width plus one, in two atomics that read 0 until
 * readDialogFontMetrics has run.
 */
#include "ui/controls/dialogUnits.h"

#include <atomic>

#include "platform/qt/qtlayer.h"

namespace {
std::atomic<int32_t> unitX{0};
std::atomic<int32_t> unitY{0};
}

void readDialogFontMetrics()
{
    gsize character = gqtLayer::defaultGuiCharacterSize();
    unitX = character.cx + 1;
    unitY = character.cy;
}

gdialogUnits dialogUnits()
{
    return {unitX.load(), unitY.load()};
}
