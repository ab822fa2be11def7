/*
 * Turns a host name or dotted address, typed or picked in a combo, into an address and a name to
 * show. Picking a line sets the remembered station name and editing clears it, so the combo's two
 * callbacks settle what OnOK stores. OnOK resolves first and changes the remembered list only
 * after that succeeds, then ends the dialog. Events still arrive during a look-up, so resolve and
 * OnCancel share pendingCancel, and lookingUp keeps a second OK out.
 */
#include "ui/dialogs/connectComputerDialog.h"

#include <string>

#include "platform/messagebox.h"
#include "ui/qt/waitcursor.h"
#include "platform/resolver.h"
#include "platform/socket.h"
#include "resources/dialogs.h"
#include "resources/stringIds.h"
#include "ui/controls/remoteComputerCombo.h"
#include "ui/windows/messageBoxes.h"

CConnectComputerDialog::CConnectComputerDialog(gwindow* parent) : gdialog(dialogTemplateOrEmpty(iddConnectComputer), parent) {}

CConnectComputerDialog::~CConnectComputerDialog() = default;

bool CConnectComputerDialog::OnInitDialog()
{
    auto* made = new CRemoteComputerCombo;
    // When the replacement fails, combo stays null and OnOK reads the text from the template's own
    // control instead.
    if (!replaceItem(idComputer, made)) {
        delete made;
        return true;
    }
    combo = made;
    combo->loadComputers();
    // The box opens empty, nothing picked: a line counts as picked only when the operator
    // picks it.
    combo->select(-1);
    combo->setEditText(gstr(""));
    combo->choiceMade = [this] { computerPicked(); };
    combo->textEdited = [this] { computerEdited(); };
    combo->setFocus();
    return false;
}

void CConnectComputerDialog::computerPicked()
{
    const int line = combo->selectedIndex();
    if (line < 0)
        return;
    remembered = combo->attachedText(line);
    enableItem(1, true);
}

void CConnectComputerDialog::computerEdited()
{
    // The station name belonged to the line as picked; once the text differs it may mean another
    // computer.
    if (!remembered.isEmpty())
        remembered = gstr("");
    enableItem(1, !combo->editText().isEmpty());
}

void CConnectComputerDialog::OnOK()
{
    if (lookingUp)
        return;
    const gstr text = combo ? combo->editText() : itemText(idComputer);
    if (!resolve(text))
        return;
    if (combo)
        combo->addComputer(selectRememberedLine(text));
    endDialog(1);
}

void CConnectComputerDialog::OnCancel()
{
    if (pendingCancel)
        pendingCancel->cancel();
    gdialog::OnCancel();
}

bool CConnectComputerDialog::resolve(const gstr& text)
{
    // While the name service answers, the window handles events: the text and OK wait, so
    // that what is remembered is what was resolved; Cancel stays.
    const bool okWasEnabled = item(1) && item(1)->isEnabled();
    enableItem(1, false);
    enableItem(idComputer, false);
    // This object lives on the stack, so pendingCancel must be null again before resolve returns,
    // or OnCancel would call through a dangling pointer.
    gcallCancel cancel;
    pendingCancel = &cancel;
    lookingUp = true;
    const std::string typed(text.c_str());
    glookupResult outcome = glookupResult::notFound;
    uint32_t address = 0;
    gaddressLookup reverse;
    {
        gwaitCursor wait;
        if (parseAddress(typed, address)) {
            outcome = glookupResult::found;
        } else {
            const gnameLookup forward = resolveName(typed, lookUpBound, &cancel);
            outcome = forward.result;
            if (outcome == glookupResult::found)
                address = forward.addresses.front();
        }
        if (outcome == glookupResult::found) {
            // A reverse look-up that fails or times out leaves the outcome at found, and the
            // dotted address then serves as the name. A cancel alone overrides it.
            reverse = resolveAddress(address, lookUpBound, &cancel);
            if (reverse.result == glookupResult::cancelled)
                outcome = glookupResult::cancelled;
        }
    }
    lookingUp = false;
    pendingCancel = nullptr;
    // The dialog is closing here, so there is no message and the controls stay disabled.
    if (outcome == glookupResult::cancelled || ended())
        return false;
    enableItem(idComputer, true);
    enableItem(1, okWasEnabled);
    if (outcome != glookupResult::found) {
        gmessageBoxById(stringId::computerNotFound, messageStyle::ok);
        focusItem(idComputer);
        return false;
    }
    found = address;
    numeric = reverse.result != glookupResult::found;
    name = numeric ? gstr(addressText(address).c_str()) : gstr(reverse.name.c_str());
    return true;
}

gstr CConnectComputerDialog::selectRememberedLine(const gstr& text)
{
    for (int line = 0; line < combo->entryCount(); ++line)
        if (combo->entryText(line).compareNoCase(text) == 0) {
            // With "alpha" in the list and "ALPHA" typed, that line is selected and the edit still
            // reads "ALPHA".
            combo->select(line);
            combo->setEditText(text);
            // Typed as it is remembered: the station name remembered with it stays.
            return remembered.isEmpty() ? combo->attachedText(line) : remembered;
        }
    return remembered;
}
