#pragma once
// Qt's own texts (the standard buttons of message boxes, the file chooser, the context menus of
// edit fields) in French, as every other text of the console is.

// Installs Qt's French translation on the application; false when its file cannot be loaded
// (Debian package qt6-translations-l10n), in which case Qt's texts stay in English.
bool installFrenchQtTexts();
