/*
 * Fills the metrics record shared by the whole program: colours and arrow on first use, sizer
 * cursors when loadSizerCursors is called.
 */
#include "ui/docking/dkDrawMetrics.h"

#include "ui/qt/qtlayer.h"

void DKDrawMetrics::refreshColours()
{
    face = gqtLayer::systemColour(gsystemColour::buttonFace);
    shadow = gqtLayer::systemColour(gsystemColour::buttonShadow);
    highlight = gqtLayer::systemColour(gsystemColour::buttonHighlight);
    frame = gqtLayer::systemColour(gsystemColour::windowFrame);
}

void DKDrawMetrics::loadSizerCursors()
{
    // A valid cursor is kept, so repeated calls load only what is still missing.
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
