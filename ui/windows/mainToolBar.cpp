#include "ui/windows/mainToolBar.h"

#include "resources/bitmaps.h"

namespace {
// The buttons in order; 0 is a separator.
const uint32_t buttons[] = {
    32771, // Acquitter alarmes
    32885, // Alarme suivante
    0,
    0, // the screen selector's place
    0,
    57683, // Écran précédant
    57682, // Écran suivant
    0,
    32776, // Taille automatique
    0,
    32773, // Fenêtre de journal
    32887, // État de stations à distance
    0,
    32884, // Afficheur de journal
    0,
    57650, // Cascade
    57651, // Mosaïque horizontale
    57652, // Mosaïque verticale
};
constexpr int32_t narrowGap = 12;
constexpr int32_t selectorWidth = 250;
constexpr int idbMainToolBar = 131;
}

int CMainToolBar::create(gwindow* parent, const gstr& title, uint32_t style, uint32_t id)
{
    if (!gtoolBar::create(parent, style, id))
        return 0;
    const gbitmapObject* images = findBitmap(idbMainToolBar);
    if (!setButtons(buttons, static_cast<int>(sizeof buttons / sizeof buttons[0])) || !images ||
        !setButtonImages(*images, {16, 15}, bitmapFace))
        return 0;
    setButtonInfo(2, 0, tbbsSeparator, narrowGap);
    setButtonInfo(3, idScreenSelector, tbbsSeparator, selectorWidth);
    setButtonInfo(4, 0, tbbsSeparator, narrowGap);
    setWindowText(title);
    return 1;
}
