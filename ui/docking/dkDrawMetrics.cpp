#include "ui/docking/dkDrawMetrics.h"

#include "platform/qt/painter.h"
#include "platform/qt/qtlayer.h"

void DKDrawMetrics::refreshColours()
{
    QPalette palette = gqtLayer::palette();
    face = paletteColour(palette, gsystemColour::buttonFace);
    shadow = paletteColour(palette, gsystemColour::buttonShadow);
    highlight = paletteColour(palette, gsystemColour::buttonHighlight);
    frame = paletteColour(palette, gsystemColour::windowFrame);
}

void DKDrawMetrics::loadSizerCursors()
{
    if (!verticalSizer.valid())
        verticalSizer = loadCursorResource(idcVerticalSizer);
    if (!horizontalSizer.valid())
        horizontalSizer = loadCursorResource(idcHorizontalSizer);
}

DKDrawMetrics& dkMetrics()
{
    static DKDrawMetrics metrics = [] {
        DKDrawMetrics m;
        m.refreshColours();
        m.arrow = arrowCursor();
        return m;
    }();
    return metrics;
}
