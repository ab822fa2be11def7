#pragma once
// Between the layer's dispatcher and its window classes.
#include "platform/windowpost.h"

class gwindow;

// Makes the window reachable by its handle; unregistering drops its queued messages and
// frees their payloads.
gwindowHandle registerWindowHandle(gwindow* w);
void unregisterWindowHandle(gwindowHandle handle);

void installQtUserDialogs();
void removeQtUserDialogs();
