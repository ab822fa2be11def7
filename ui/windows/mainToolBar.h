#pragma once
// The main window's tool bar: its eleven command buttons with their separators, and the
// screen selector over a 250-pixel separator of the selector's id. The selector lists the
// screens of the station of the active screen window, else those of this computer's open
// station with none selected; the commands Écran suivant and Écran précédent move through it,
// wrapping round at either end.
#include <cstdint>
#include <functional>

#include "base/gstr.h"
#include "ui/qt/toolbar.h"
#include "ui/controls/screenSelectorCombo.h"

class gscreen;

class CMainToolBar : public gtoolBar {
public:
    CMainToolBar();
    ~CMainToolBar() override;

    // The bar (style and id as given, its window text the title) with its buttons and the
    // selector, disabled and empty. 1 on success, 0 on any failure.
    int create(gwindow* parent, const gstr& title, uint32_t style, uint32_t id);

    // The screens of that screen's station, that one selected; the selector enabled.
    void showStationScreens(gscreen* screen);
    // The selector disabled and empty.
    void clearScreens();
    // When no screen window is in front: the screens of this computer's open station, none
    // selected, so that choosing one shows it; disabled and empty without a station.
    void followOpenStation();
    // At each idle moment while no screen window is in front: listed again once the screens
    // listed are gone (their station closed, another opened, a link dropped them).
    void keepScreensCurrent();
    // The selected screen shown (its window comes forward or opens); false when none.
    bool showSelectedScreen();
    // Asked at each idle moment: whether a screen window is in front (the frame knows).
    std::function<bool()> screenWindowInFront;
    gscreen* getSelectedScreen() const;
    // 0 when nothing is selected, else the number of screens listed.
    int screenCount() const;
    // After the last comes the first, and before the first the last; each posts the
    // selector's command to the main window. Nothing when nothing is selected.
    void selectNextScreen();
    void selectPreviousScreen();

    CScreenSelectorCombo* selector() const { return screens.data(); }

    void OnSize(uint32_t type, int32_t cx, int32_t cy) override;

private:
    void placeSelector();
    void postSelection();

    // Owned by the bar's window; gone with it.
    QPointer<CScreenSelectorCombo> screens;
    int idleTask = 0;
};
