/*
 * Builds the tool bar and lays a screen selector over one of its separators. Next and previous
 * move the selector's current entry and post the selector's id as a command to the main window, so
 * the screen changes when that command is handled, not here. An idle task relists the screens
 * while no screen window is in front and refreshes the selector's colour. The selector exists from
 * create() until the bar's window goes, so the methods that use it test it for null first.
 */
#include "ui/windows/mainToolBar.h"

#include <algorithm>

#include "definition/gstationState.h"
#include "network/gremoteStationView.h"
#include "ui/qt/painter.h"
#include "ui/qt/qtlayer.h"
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
// Index into buttons, counted from 0: the middle one of the three zeros in a row at 2, 3 and 4.
// Inserting a button before it means changing this and the literal 2 and 4 in create().
constexpr int selectorPlace = 3;
// The closed box and its open list, from the top of the bar.
constexpr int32_t selectorTop = 3;
constexpr int32_t selectorBottom = 253;
constexpr int idbMainToolBar = 131;
}

// The selector's colour is looked at on each idle refresh, before the buttons' states.
CMainToolBar::CMainToolBar()
    : idleTask(gqtLayer::addIdleTask([this] {
          if (!screens)
              return;
          // The empty function is tested first because calling an unset std::function throws.
          if (screenWindowInFront && !screenWindowInFront())
              keepScreensCurrent();
          screens->refreshAlarmColour();
      }))
{}

CMainToolBar::~CMainToolBar()
{
    // The task's lambda holds this, so it must be gone before the object is.
    gqtLayer::removeIdleTask(idleTask);
    // A QPointer turns null when its widget is deleted, so a selector that went with the window is
    // not deleted twice.
    delete screens.data();
}

int CMainToolBar::create(gwindow* parent, const gstr& title, uint32_t style, uint32_t id)
{
    if (!gtoolBar::create(parent, style, id))
        return 0;
    const gbitmapObject* images = findBitmap(idbMainToolBar);
    if (!setButtons(buttons, static_cast<int>(sizeof buttons / sizeof buttons[0])) || !images ||
        !setButtonImages(*images, {16, 15}, bitmapFace))
        return 0;
    // The three widths are set before placeSelector() reads the rectangle of the middle separator.
    setButtonInfo(2, 0, tbbsSeparator, narrowGap);
    setButtonInfo(selectorPlace, idScreenSelector, tbbsSeparator, selectorWidth);
    setButtonInfo(4, 0, tbbsSeparator, narrowGap);

    screens = new CScreenSelectorCombo(clientWidget());
    screens->setEnabled(false);
    screens->setFont(toQFont(defaultGuiFont()));
    // 250 pixels divided by the height of an entry, rounded down: entries of 16 pixels give 15.
    screens->setListBelow((selectorBottom - selectorTop) / screens->entryHeight());
    placeSelector();
    screens->show();
    setWindowText(title);
    return 1;
}

void CMainToolBar::placeSelector()
{
    if (!screens)
        return;
    const grect r = itemRect(selectorPlace);
    // The closed box only: the open list is the combo box's own pop-up.
    screens->setPlace({r.left, selectorTop, r.right, selectorTop + std::min(screens->sizeHint().height(), r.height())});
}

void CMainToolBar::OnSize(uint32_t type, int32_t cx, int32_t cy)
{
    gtoolBar::OnSize(type, cx, cy);
    placeSelector();
}

void CMainToolBar::showStationScreens(gscreen* screen)
{
    if (!screens)
        return;
    screens->fill(screen);
    screens->setEnabled(true);
}

void CMainToolBar::clearScreens()
{
    if (!screens)
        return;
    screens->setEnabled(false);
    screens->clear();
}

void CMainToolBar::followOpenStation()
{
    if (!screens)
        return;
    if (gstationIsOpen.load() == 0) {
        clearScreens();
        return;
    }
    screens->fill(localStation, nullptr);
    screens->setEnabled(screens->count() > 0);
}

void CMainToolBar::keepScreensCurrent()
{
    if (!screens)
        return;
    // With a station listed, its entries must still be current; with none listed, an open station
    // is reason enough to fill the list. Otherwise nothing is refilled, which leaves the list
    // alone on most idle calls.
    const bool stale = screens->listedStation() ? !screens->entriesCurrent() : gstationIsOpen.load() != 0;
    if (stale)
        followOpenStation();
}

bool CMainToolBar::showSelectedScreen() { return screens && screens->showSelected(); }

gscreen* CMainToolBar::getSelectedScreen() const { return screens ? screens->selectedScreen() : nullptr; }

int CMainToolBar::screenCount() const
{
    if (!screens || screens->currentIndex() < 0)
        return 0;
    return screens->count();
}

void CMainToolBar::selectNextScreen()
{
    if (!screens || screens->currentIndex() < 0)
        return;
    const int c = screens->currentIndex();
    // With 5 entries, c = 3 gives 5 > 5, false, so 4 follows; c = 4 gives 6 > 5, so 0 follows.
    screens->setCurrentIndex(c + 2 > screens->count() ? 0 : c + 1);
    postSelection();
}

void CMainToolBar::selectPreviousScreen()
{
    if (!screens || screens->currentIndex() < 0)
        return;
    const int c = screens->currentIndex();
    screens->setCurrentIndex(c == 0 ? screens->count() - 1 : c - 1);
    postSelection();
}

void CMainToolBar::postSelection()
{
    // Posted, so the caller returns before the command is handled.
    if (gwindow* main = applicationMainWindow())
        main->postMessage(msgCommand, idScreenSelector, 0);
}
