#pragma once
// Qt's own texts (the standard buttons of message boxes, the file chooser, the context menus of
// edit fields) in French, as every other text of the console is, whatever the machine's locale.

// Installs Qt's French translation on the application, with the few texts it lacks, and makes
// French the default locale of Qt's widgets (the names of file types, the numbers of spin
// boxes); false when the translation's file cannot be loaded (Debian package
// qt6-translations-l10n), in which case Qt's texts stay in English.
bool installFrenchQtTexts();
