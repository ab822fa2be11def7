#pragma once
// "&Préférences..." of the main window: the modal sheet "Préférences" with its pages
// "Générales", "Journal" and "Avancées". Confirmed pages apply their values at once and store
// them; "Annuler" leaves them as they were, except a journal file already switched to, which
// cannot be undone (the button then reads "Fermer"). User-interface thread.
class gwindow;

void showPreferences(gwindow* parent);
