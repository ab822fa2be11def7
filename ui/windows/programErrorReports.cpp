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
        // The caller is let go once its report is no longer wanted (what waits for it is being
        // ended), not only once the report's loop returns: a command served inside that loop
        // (a station closed from the command socket) waits for the caller to end, and the loop
        // returns only after it. The report then belongs to the work alone.
        auto released = std::make_shared<gcallCancel>();
        gprogramErrorReport shown = report;
        if (report.stay)
            shown.stay = [stay = report.stay, released] {
                if (released->isCancelled() || !stay()) {
                    released->cancel();
                    return false;
                }
                return true;
            };
        guiThread::current().call([shown = std::move(shown), released] { makeReport(shown)->doModal(); }, released.get());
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
