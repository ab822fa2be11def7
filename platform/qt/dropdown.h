#pragma once
// What dialogs need of a template's drop-down list (a combo box control that gdialog::item
// finds), without reaching the widget's class: entries are texts in the order added; the
// program keeps what each stands for by index. Selecting through these calls tells nobody.
#include <cstdint>

#include "base/gstr.h"

class QWidget;

bool isDropDown(const QWidget* control);
int32_t dropDownCount(const QWidget* list);
void dropDownClear(QWidget* list);
void dropDownAdd(QWidget* list, const gstr& text);
gstr dropDownText(const QWidget* list, int32_t at);
// -1 while nothing is selected.
int32_t dropDownCurrent(const QWidget* list);
void dropDownSetCurrent(QWidget* list, int32_t at);
