#include "ui/windows/programErrorReports.h"

#include <memory>

#include "network/gmainWindowMessages.h"
#include "platform/programerror.h"
#include "platform/uithread.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/programErrorDialog.h"

namespace {
gstr gstrOf(const std::string& bytes) { return gstr(bytes.data(), static_cast<int32_t>(bytes.size())); }

std::unique_ptr<CProgramErrorDialog> makeReport(const gprogramErrorReport& report)
{
    auto dialog = std::make_unique<CProgramErrorDialog>(report.message ? gstrOf(*report.message) : gstr(),
                                                        gstrOf(report.programText), report.errorPosition);
    dialog->setStayCheck(report.stay);
    return dialog;
}

class windowReports : public programErrorPresenter {
public:
    void show(const gprogramErrorReport& report) override
    {
        guiThread::current().call([&report] { makeReport(report)->doModal(); }, nullptr);
    }

    reportHandOver post(const gprogramErrorReport& report) override
    {
        // Asked first: a frame that registers between a failed post and this question must
        // not turn a report made before it into a dropped one.
        const bool frameWasMade = mainWindowWasMade();
        std::unique_ptr<gdialog> dialog = makeReport(report);
        if (postToMainWindow(msgScriptError, 0, 0, std::make_unique<gpayload<std::unique_ptr<gdialog>>>(std::move(dialog))))
            return reportHandOver::posted;
        return frameWasMade ? reportHandOver::dropped : reportHandOver::noWindowYet;
    }
};
}

programErrorPresenter& programErrorWindows()
{
    static windowReports* const presenter = new windowReports;
    return *presenter;
}
