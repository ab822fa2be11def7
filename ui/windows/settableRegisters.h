#pragma once
// The register list of the operator's limits and delays dialogs: the registers whose
// supplement lets the operator set something, each under its display name.
#include <functional>

class QWidget;
class gregister;

// Fills the list with the registers to which settable gives a supplement, the supplement
// being the entry's datum, and selects the initial register's entry (the first when it has
// none). False, with nothing selected, when no register has one.
bool listSettableRegisters(QWidget* list, gregister* initial, const std::function<void*(gregister&)>& settable);
