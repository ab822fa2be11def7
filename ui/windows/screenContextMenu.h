#pragma once
// The operator's context menu on a point of a screen: the fixed items of menu 158's popup,
// then one group per register under the point (at most ten, the last register's group first),
// each with the actions its indicators allow: mask or unmask by the register's mask,
// calibrate, limits, reaction delay, configure. Item texts come from the templates of popup 2
// with the register's name in place of "%s" and every "&" of the name doubled, whatever the
// name's length; an item names the register it was built for even if the register is renamed
// while the menu is open. Commands are the templates' plus the register's slot (0 to 9) in the
// screen's capability list; what the user may not do shows disabled by the target's update
// handlers. User-interface thread.
#include <cstdint>
#include <memory>

#include "platform/drawing.h"

class gmenu;
class gscreen;
class gwindow;

// The menu's id among the program's menus, and its popups.
constexpr uint32_t idrScreenContextMenu = 158;
constexpr size_t screenMenuPopup = 0;
constexpr size_t screenMenuAlarmsPopup = 1;
constexpr size_t screenMenuTemplatesPopup = 2;

// The popup for the point (view coordinates) of the screen, its commands run through target.
// The screen's capability list is rebuilt for the point (a linked computer's screen keeps an
// empty one, so only the fixed items appear).
std::unique_ptr<gmenu> buildScreenContextMenu(size_t popupIndex, gwindow* target, gscreen& screen, gpoint view);

// Builds the menu and opens it at the desktop point; returns it, to be kept while it is open.
std::unique_ptr<gmenu> showScreenContextMenu(size_t popupIndex, gwindow* target, gpoint desktop, gscreen& screen, gpoint view);
