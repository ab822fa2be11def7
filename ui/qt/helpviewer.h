#pragma once
// The operator's manual in a window of the console: an HTML page shown with its links, and
// buttons for the contents and for going back and forward. There is one such window; asking
// for the manual again brings it forward at the place asked for. Texts are Windows-1252.
#include <string>

class gwindow;

struct ghelpViewerTexts {
    std::string title;
    std::string contents; // the buttons' captions, "&" before their mnemonic
    std::string back;
    std::string forward;
};

// Shows the page (a file's path, or ":/..." for a page built into the program) at the anchor
// (empty: its top). The window belongs to the owner's top-level window, and goes with it. False,
// and no window, when the page cannot be read.
bool showHelpPage(gwindow& owner, const std::string& page, const std::string& anchor, const ghelpViewerTexts& texts);
// The window's state, for tests: whether it shows, the page's title and the anchor it went to
// last; closes it.
bool helpViewerShown();
std::string helpViewerDocumentTitle();
std::string helpViewerAnchor();
void closeHelpViewer();
