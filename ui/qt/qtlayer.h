#pragma once
// The window layer over Qt, started once the QApplication exists: it installs the
// posting of window messages, the bridge to the user-interface thread and the message boxes
// that the model sees through platform/, and keeps the desktop's default GUI font.
#include <QFont>
#include <functional>
#include <QPalette>
#include <string>

#include "platform/drawing.h"

class gqtLayer {
public:
    // On the main thread, after the QApplication is built; the main thread becomes the
    // user-interface thread.
    static void start();
    // No screen that anyone looks at (Qt's offscreen platform): nobody could answer a question
    // that nothing asked for.
    static bool headless();
    // Before the QApplication ends: every queued message is dropped and its payload freed;
    // posts fail from here on.
    static void stop();
    static bool started();
    // Messages and work waiting for the user-interface thread.
    static size_t queuedCount();

    // The default GUI font: the application's font unless one was set.
    static QFont defaultGuiFont();
    static void setDefaultGuiFont(const QFont& font);
    static QPalette palette();
    // A colour of the desktop's scheme.
    static gcolour systemColour(gsystemColour which);

    // The desktop's stock fonts: its general font, the default GUI font (defaultGuiFont) and
    // its fixed-pitch font.
    enum class stockFont { system, defaultGui, fixedPitch };
    static std::string stockFontFace(stockFont which);

    // Work run each time the user-interface thread has nothing left to do (command states
    // of tool bars, for example); returns a number for removeIdleTask.
    static int addIdleTask(std::function<void()> task);
    static void removeIdleTask(int id);
    // Run for each key pressed in any window that types a character (Enter, Escape and
    // control characters too), before the window or a shortcut sees it; an empty function
    // ends the watch.
    static void watchCharacterKeys(std::function<void()> watch);
    // Run after each key press and each mouse button press in any window of the program, once
    // the press has reached its target (the watch may destroy windows); an empty function ends
    // the watch.
    static void watchPresses(std::function<void()> watch);
    // Whether a Shift key is down as the event being handled saw it.
    static bool shiftKeyDown();
    // The desktop's sound for an action that could not be done.
    static void beep();
    // Run at each beep as well (tests hear what a headless desktop does not); an empty
    // function ends the watch.
    static void watchBeeps(std::function<void()> watch);

    // Dialog units of the default GUI font: the average character width and the character
    // height (base units); one horizontal dialog unit is a quarter of the first, one
    // vertical unit an eighth of the second.
    static gsize dialogBaseUnits();
    // The default GUI font's average character width and character height, in pixels.
    static gsize defaultGuiCharacterSize();
    static grect mapDialogRect(const grect& units);
};
