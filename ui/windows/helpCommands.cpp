/*
 * Chooses which copy of the manual to open and shows it in the help viewer with button texts
 * loaded from the resources. The choice is made again at each showing, so a path given to
 * setSiteHelpFile counts from the next one.
 */
#include "ui/windows/helpCommands.h"

#include "base/gstrBytes.h"
#include "platform/folder.h"
#include "ui/qt/helpviewer.h"
#include "ui/qt/window.h"
#include "platform/textcodec.h"
#include "ui/windows/messageBoxes.h"

namespace {
enum : int {
    textTitle = 41155,
    textUnreadable = 41156,
    textContents = 41157,
    textBack = 41158,
    textForward = 41159,
};

const char builtInManual[] = ":/aide/manuel.html";

gstr siteManual;
}

void setSiteHelpFile(const gstr& path) { siteManual = path; }

std::string operatorManualPage()
{
    // Paths of the system's text; the file system names files in UTF-8.
    const std::string site = bytesOf(siteManual);
    if (!site.empty() && isReadableFile(cp1252ToUtf8(site)))
        return site;
    // This path is already UTF-8, unlike the site's, so it is tested as it stands and converted
    // only when returned.
    const std::string installed = consoleDataFolder() + "/aide/manuel.html";
    if (isReadableFile(installed))
        return utf8ToCp1252(installed);
    return builtInManual;
}

bool showOperatorManual(gwindow& owner, const char* anchor)
{
    ghelpViewerTexts texts;
    texts.title = bytesOf(gstr::loaded(textTitle));
    texts.contents = bytesOf(gstr::loaded(textContents));
    texts.back = bytesOf(gstr::loaded(textBack));
    texts.forward = bytesOf(gstr::loaded(textForward));
    if (showHelpPage(owner, operatorManualPage(), anchor ? anchor : "", texts))
        return true;
    gwarningBoxById(textUnreadable);
    return false;
}

void bindHelpCommand(gcommandTarget& frame, gwindow& owner)
{
    // The handler keeps a reference to the owner, which must therefore outlive the frame's use of
    // this command.
    frame.onCommand(idHelpContents, [&owner] { showOperatorManual(owner, ""); });
    frame.onUpdate(idHelpContents, [](gcommandUi& ui) { ui.enable(true); });
}
