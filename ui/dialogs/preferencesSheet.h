#pragma once
// "&Préférences..." of the main window: the modal sheet "Préférences" (string 41124) with its
// pages "Générales", "Journal" and "Avancées", in that order. Confirmed pages apply their
// values at once and store them; "Annuler" leaves them as they were, except a journal file
// already switched to, which cannot be undone (the button then reads "Fermer").
// User-interface thread.
#include "ui/qt/propertysheet.h"
#include "ui/dialogs/advancedPreferencesPage.h"
#include "ui/dialogs/generalPreferencesPage.h"
#include "ui/dialogs/logFilePage.h"

class CLogWindow;
class gwindow;

constexpr int textPreferences = 41124;

// The pages and the sheet over them, for the command and for tests.
class CPreferencesSheet {
public:
    CPreferencesSheet(CLogWindow& logWindow, gwindow* parent);

    CGeneralPreferencesPage general;
    CLogFilePage journal;
    CAdvancedPreferencesPage advanced;
    gpropertySheet sheet;
};

// Runs the sheet over the main window, whose log window the journal page sets; nothing
// without a main window.
void showPreferences(gwindow* parent);
