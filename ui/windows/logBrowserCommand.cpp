/*
 * Opens the journal in a separate viewer and, when none starts, lets the operator pick one.
 * startLogBrowser tries the configured program, or the built-in candidates when
 * configuredLogBrowser returns nothing, and then enters a chooser loop that ends with a started
 * program or with no choice made. bindLogBrowserCommand ties this to the frame's command.
 */
#include "ui/windows/logBrowserCommand.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "base/gfileName.h"
#include "base/gregistryKey.h"
#include "base/gstrBytes.h"
#include "base/plog.h"
#include "platform/folder.h"
#include "platform/messagebox.h"
#include "platform/process.h"
#include "ui/qt/window.h"

namespace {
enum : int {
    textDesktopViewer = 41130,
    textFindLogBrowser = 41150,
    textNoViewerHere = 41167,
    textSetViewerDoesNotStart = 41168,
    textChoiceNotAProgram = 41169,
    textChoiceDoesNotStart = 41170,
};

const char logBrowserValue[] = "LogBrowser";

bool isWindowsProgram(std::string program)
{
    // tolower is undefined for a negative char, hence the unsigned parameter.
    std::transform(program.begin(), program.end(), program.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return program.ends_with(".exe");
}

// The command lines tried in turn when no program is configured: the program, then the
// arguments that come before the journal's path.
std::vector<std::vector<std::string>> defaultLogBrowsers()
{
    return {
        {bytesOf(gstr::loaded(textDesktopViewer))},
        {"x-terminal-emulator", "-e", "sensible-pager"},
        {"xterm", "-e", "less"},
    };
}
}

gstr configuredLogBrowser()
{
    std::string program = bytesOf(gregistryKey().readString(gstr(logBrowserValue), gstr("")));
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (program.size() >= 2 && program.front() == '"' && program.back() == '"')
        program = program.substr(1, program.size() - 2);
    // Tested once the quotes are off, since a quoted name would not end in ".exe".
    if (isWindowsProgram(program))
        program.clear();
    return gstr(program.c_str());
}

bool startLogBrowser()
{
    gstr journal;
    plog::getFileName(journal);
    // Apart from the program, the path reaches the browser whole whatever it holds.
    const std::string path = bytesOf(journal);
    const gstr configured = configuredLogBrowser();
    // A configured program that does not start is not followed by the built-in candidates; the
    // operator is told and asked instead.
    if (configured.length > 0 && launchProcess(bytesOf(configured), {path}))
        return true;
    if (configured.length == 0) {
        // Each line is a copy that is taken apart: {"xterm", "-e", "less"} becomes the program
        // xterm with the arguments -e, less and the journal's path.
        for (std::vector<std::string> line : defaultLogBrowsers()) {
            const std::string program = line.front();
            line.erase(line.begin());
            line.push_back(path);
            if (launchProcess(program, line))
                return true;
        }
    }
    // The operator hears why before being asked for a program, and after each choice that
    // does not start: a chooser that merely comes back says nothing.
    gstr why;
    if (configured.length == 0)
        why = gstr::loaded(textNoViewerHere);
    else
        why.appendFormat(gstr::loaded(textSetViewerDoesNotStart), configured);
    showMessage(why.c_str(), messageStyle::ok | messageStyle::iconExclamation);
    gfileName chosen(configured);
    for (;;) {
        // Leaving the chooser without a file keeps the stored setting as it was.
        if (!chosen.browse(gfileName::browseOpen, gfileName::programFile, gstr::loaded(textFindLogBrowser)))
            return false;
        if (launchProcess(bytesOf(chosen.path), {path})) {
            // Stored only after the start succeeded, so a choice that fails never replaces the
            // setting.
            gregistryKey().writeString(gstr(logBrowserValue), chosen.path);
            return true;
        }
        gstr again;
        again.appendFormat(gstr::loaded(isRunnableFile(utf8Of(chosen.path)) ? textChoiceDoesNotStart : textChoiceNotAProgram),
                           chosen.path);
        showMessage(again.c_str(), messageStyle::ok | messageStyle::iconExclamation);
    }
}

void bindLogBrowserCommand(gcommandTarget& frame)
{
    // The result can be dropped, because startLogBrowser has already told the operator of a
    // failure.
    frame.onCommand(idLogBrowser, [] { startLogBrowser(); });
    frame.onUpdate(idLogBrowser, [](gcommandUi& ui) { ui.enable(true); });
}
