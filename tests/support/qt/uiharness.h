#pragma once
// The headless harness of the user-interface tests: the offscreen platform, the Fusion
// style, a fixed palette and a fixed font, so that windows render the same pixels on every
// machine. Each user-interface test program's main calls runUiTests, which also gives the
// program folders of its own (support/testProgram.h).
#include <QImage>
#include <QPalette>

#include <functional>

#include "platform/drawing.h"

class QLineEdit;
class QString;
class QWidget;
class gwindow;

int runUiTests(int argc, char** argv);

// The palette the tests run with.
QPalette harnessPalette();

// The window as it paints itself now (its widget rendered into an image).
QImage renderWindow(const gwindow& window);
QImage renderWidget(QWidget* widget);

gcolour pixelAt(const QImage& image, int x, int y);
// Pixels of the rectangle that have the colour.
int countColour(const QImage& image, const grect& area, gcolour colour);
// Pixels of the rectangle that differ from the colour.
int countOtherThan(const QImage& image, const grect& area, gcolour colour);
// Pixels whose colours differ between two images of one size; -1 when the sizes differ.
int countDifferences(const QImage& a, const QImage& b);

// Handles the user-interface thread's events for that long; for tests that must show that
// something does not happen.
void processEventsFor(int milliseconds);
// Handles the user-interface thread's events until the condition holds, for tests that wait for
// something a timer or another thread brings; the bound only keeps a broken test from hanging.
bool processEventsUntil(const std::function<bool()>& condition, int boundMs = 10000);

// Runs the case once for each usual size of the desktop's default GUI font, 11 to 17 pixels,
// unhinted (so that a fixed-pitch face may advance by a fraction of a pixel), each under a
// trace of its size, as the application's font and the dialogs' alike; both are put back after.
void atEachDesktopFontSize(const std::function<void(int pixels)>& run);

// Whether the text shows whole in the line edit, between its frame and its margins.
bool showsWhole(const QLineEdit* edit, const QString& text);
