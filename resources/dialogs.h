#pragma once
// The program's dialog templates by number.
#include "platform/dialogtemplate.h"

// The template with that number, or null when there is none.
const gdialogTemplate* findDialogTemplate(uint32_t id);
