#include "ui/windows/logBrowserCommand.h"

#include <string>
#include <vector>

#include "base/gfileName.h"
#include "base/gregistryKey.h"
#include "base/plog.h"
#include "platform/process.h"
#include "platform/qt/window.h"

namespace {
enum : int {
    textDefaultLogBrowser = 41130,
    textFindLogBrowser = 41150,
};

const char logBrowserValue[] = "LogBrowser";

std::string bytesOf(const gstr& s)
{
    return s.isNull() ? std::string() : std::string(s.c_str(), static_cast<size_t>(s.length));
}
}

gstr configuredLogBrowser()
{
    const gstr fallback = gstr::loaded(textDefaultLogBrowser);
    std::string program = bytesOf(gregistryKey().readString(gstr(logBrowserValue), fallback));
    if (program.size() >= 2 && program.front() == '"' && program.back() == '"')
        program = program.substr(1, program.size() - 2);
    if (program.empty())
        return fallback;
    return gstr(program.c_str());
}

bool startLogBrowser()
{
    gstr journal;
    plog::getFileName(journal);
    // Apart from the program, the path reaches the browser whole whatever it holds.
    const std::vector<std::string> arguments{bytesOf(journal)};
    gstr program = configuredLogBrowser();
    for (;;) {
        if (launchProcess(bytesOf(program), arguments)) {
            gregistryKey().writeString(gstr(logBrowserValue), program);
            return true;
        }
        gfileName chosen(program);
        if (!chosen.browse(gfileName::browseOpen, gfileName::programFile, gstr::loaded(textFindLogBrowser)))
            return false;
        program = chosen.path;
    }
}

void bindLogBrowserCommand(gcommandTarget& frame)
{
    frame.onCommand(idLogBrowser, [] { startLogBrowser(); });
    frame.onUpdate(idLogBrowser, [](gcommandUi& ui) { ui.enable(true); });
}
