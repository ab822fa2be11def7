/*
 * Every form ends in showMessage: the ById forms load their text first, and the warning and error
 * forms merely choose the icon.
 */
#include "ui/windows/messageBoxes.h"

#include "platform/messagebox.h"

void gmessageBox(const gstr& text, uint32_t style) { showMessage(text.c_str(), style); }

void gmessageBoxById(int id, uint32_t style) { gmessageBox(gstr::loaded(id), style); }

void gwarningBox(const gstr& text) { gmessageBox(text, messageStyle::iconExclamation); }
void gwarningBoxById(int id) { gmessageBoxById(id, messageStyle::iconExclamation); }
void gerrorBoxById(int id) { gmessageBoxById(id, messageStyle::iconStop); }
