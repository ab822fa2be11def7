#pragma once
// The operator's manual: F1 and "Aide pour M.O.R.V.I.K..." (57667) of the main window and of
// a port's capture window, and the capture window's "Aide pour capture de données série..."
// (32907, F1 there), which opens it at the capture window's page. The manual shows in a window
// of the console. It is the site's own where the machine setting "Help File Path" names a
// folder that holds it (under the name of string 164), else the one installed with the console
// (aide/manuel.html of its data folder), else the copy built into the program. User-interface
// thread.
#include <cstdint>
#include <string>

#include "base/gstr.h"

class gcommandTarget;
class gwindow;

constexpr uint32_t idHelpContents = 57667;
constexpr uint32_t idCaptureHelp = 32907;
// The capture window's page in the manual.
constexpr char captureHelpAnchor[] = "capture";

// The site's manual, as the start-up read it ("Help File Path", then the file's name); empty
// while none is set.
void setSiteHelpFile(const gstr& path);
// The manual's page: a file's path, or ":/..." for the built-in copy.
std::string operatorManualPage();
// Shows the manual at the anchor (empty: its contents) over the owner's window; says so when it
// cannot be read.
bool showOperatorManual(gwindow& owner, const char* anchor);

// 57667 on the frame, always enabled.
void bindHelpCommand(gcommandTarget& frame, gwindow& owner);
