#pragma once
// Message boxes of the user-interface thread: the box shows at once and the caller waits for
// the user. Workers reach the user by posting msgShowMessageBox to the main window
// (postToMainWindow, network/gmainWindowMessages.h), which shows it on this thread.
#include <cstdint>

#include "base/gstr.h"

void gmessageBox(const gstr& text, uint32_t style);
void gmessageBoxById(int id, uint32_t style);
void gwarningBox(const gstr& text);
void gwarningBoxById(int id);
void gerrorBoxById(int id);
