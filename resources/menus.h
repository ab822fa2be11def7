#pragma once
// The program's menus by number.
#include "platform/menutemplate.h"

// The menu with that number, or null when there is none.
const gmenuTemplate* findMenuTemplate(uint32_t id);
