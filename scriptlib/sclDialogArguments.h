#pragma once
// The argument readers that the dialog statements and the line statements share.
#include "script/sclTask.h"

// Where the next argument starts, blanks skipped: errors about it are reported there.
const char* dialogArgumentStart(sclTask& task);

// A text argument; a null text reads as an empty one.
sclKeyword* readDialogText(sclTask& task, gstr& text, sclTask::argumentPlace where);
