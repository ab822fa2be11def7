#pragma once
// The program's dialog templates by number.
#include <cstdint>
#include <vector>

#include "platform/dialogtemplate.h"

// The template with that number, or null when there is none.
const gdialogTemplate* findDialogTemplate(uint32_t id);
// The same, or an empty template when there is none: the dialog built on it shows nothing
// rather than failing.
const gdialogTemplate& dialogTemplateOrEmpty(uint32_t id);
// The numbers of every template, in rising order (for checks that visit them all).
std::vector<uint32_t> dialogTemplateNumbers();
