/*
 * Puts a request for a name and password to the user and passes the answer to the link's exchange.
 * verify runs the dialog modally; signOn offers what was typed and maps the verdict to a dialog
 * result or another try. The busy state of the fields keeps Cancel, the timer and a second OK from
 * interfering while an offer is pending.
 */
#include "ui/dialogs/userVerificationDialog.h"

#include "ui/qt/waitcursor.h"
#include "platform/textcodec.h"
#include "resources/dialogs.h"
#include "ui/windows/mainFrame.h"

namespace {
// The template's text with its one "%s" replaced by the name (Windows-1252 both).
gstr filled(const char* utf8Template, const std::string& name)
{
    // Converted before the name goes in, since the name is already in Windows-1252 and must not be
    // converted again.
    std::string text = utf8ToCp1252(utf8Template);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    return gstr(text.c_str(), static_cast<int32_t>(text.size()));
}

const char* templateText(const gdialogTemplate& t, uint32_t id)
{
    for (const gcontrolTemplate& c : t.controls)
        if (c.id == id)
            return c.text;
    return "";
}

class verificationDialogs : public userVerificationPresenter {
public:
    void verify(const guserVerificationRequest& request, guserVerificationExchange& exchange) override
    {
        CUserVerificationDialog dialog(request, exchange, CMainFrame::getMainFrame());
        // After Annuler, OnCancel has already given up, so giveUp must bear a second call.
        if (dialog.doModal() != 1)
            exchange.giveUp();
    }
};
}

// Both references are kept, so the request and the exchange must outlive the dialog.
CUserVerificationDialog::CUserVerificationDialog(const guserVerificationRequest& request, guserVerificationExchange& exchange,
                                                 gwindow* parent)
    : CSignOnFieldsDialog(dialogTemplateOrEmpty(iddUserVerification), parent), request(request), exchange(exchange)
{}

bool CUserVerificationDialog::OnInitDialog()
{
    setWindowText(filled(dialogTemplate().caption, request.stationName));
    setItemText(idText, filled(templateText(dialogTemplate(), idText), request.computerName));
    fields.attach();
    if (QWidget* name = item(CSignOnFields::idName))
        name->setFocus();
    setTimer(lookTimer, 500);
    return true;
}

void CUserVerificationDialog::OnCancel()
{
    // Events are still handled during an offer; ending here would close the dialog beneath the
    // running signOn.
    if (fields.isBusy())
        return;
    exchange.giveUp();
    gdialog::OnCancel();
}

void CUserVerificationDialog::OnTimer(uint32_t timerId)
{
    // While busy, signOn receives the verdict itself; a tick after the end must not set another
    // result.
    if (timerId == lookTimer && !fields.isBusy() && !ended() && exchange.ended())
        endDialog(linkFailed);
}

void CUserVerificationDialog::signOn()
{
    if (fields.isBusy())
        return;
    const std::string name = fields.name().c_str();
    std::string password = fields.password().c_str();
    fields.setBusy(true);
    guserVerificationExchange::answer verdict;
    {
        gwaitCursor wait;
        verdict = exchange.offer(name, password, linkError);
    }
    for (char& c : password)
        c = 0;
    // Cleared before the verdict is handled, since a refusal leaves the dialog open and signOn and
    // OnCancel do nothing while busy.
    fields.setBusy(false);
    switch (verdict) {
    case guserVerificationExchange::answer::accepted: endDialog(1); break;
    case guserVerificationExchange::answer::refused: fields.reset(); break;
    case guserVerificationExchange::answer::failed:
    case guserVerificationExchange::answer::none: endDialog(linkFailed); break;
    }
}

userVerificationPresenter& userVerificationDialogs()
{
    static verificationDialogs presenter;
    return presenter;
}
