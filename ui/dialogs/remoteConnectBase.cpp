/*
 * Runs the common part of the dialogs that connect to a remote station: it searches the network
 * for consoles, shows them in a tree and starts a station from the chosen ones. The search
 * collects its finds on its own, and a timer moves them into the tree through addComputerEntry,
 * which drops this console and duplicates. OK builds the station, enters it under its name, and
 * only then saves the options and starts the link. The derived dialog supplies the choice of
 * computers.
 */
#include "ui/dialogs/remoteConnectBase.h"

#include "base/gsettings.h"
#include "definition/gsignOnState.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "network/gremoteStationStart.h"
#include "network/gremoteStationTable.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "ui/qt/treeview.h"
#include "platform/socket.h"
#include "resources/dialogs.h"
#include "ui/dialogs/remoteConnectDialog.h"
#include "ui/dialogs/remoteConnectExtendedDialog.h"
#include "ui/windows/networkWindow.h"

namespace {
constexpr const gsetting& reconnectSetting = setting(gsettingPlace::profile, "Reconnect");
constexpr const gsetting& useCachedStation = setting(gsettingPlace::profile, "UseCachedStation");
constexpr const gsetting& useLocalImages = setting(gsettingPlace::profile, "UseLocalImages");
constexpr const gsetting& logOnlyAlarms = setting(gsettingPlace::profile, "LogOnlyAlarms");
constexpr const gsetting& disconnectLevel = setting(gsettingPlace::profile, "DisconnectLevel");

void tell(int textId, uint32_t style) { showMessage(gstr::loaded(textId).c_str(), style); }
}

bool remoteConnectAsAdministrator() { return localSecurityLevels().userLevel.load() == userLevelAdministrator; }

// A nonzero setting selects the extended dialog; either way the caller gets the result of doModal.
int64_t runRemoteConnectDialog(gwindow* parent)
{
    if (readSetting(setting(gsettingPlace::profile, "RedundantConnect")) != 0) {
        CRemoteConnectExtendedDialog dialog(parent);
        return dialog.doModal();
    }
    CRemoteConnectDialog dialog(parent);
    return dialog.doModal();
}

// The own addresses start out empty; OnInitDialog fills them before the search or addComputerEntry
// needs them.
gremoteConnectBase::gremoteConnectBase(uint32_t templateId, bool administrator, gwindow* parent)
    : gdialog(dialogTemplateOrEmpty(templateId), parent), administrator(administrator), own(0, {})
{}

gremoteConnectBase::~gremoteConnectBase() { endSearch(); }

bool gremoteConnectBase::OnInitDialog()
{
    tree = new gtreeView;
    // Without the tree there is nothing to choose from, so the dialog ends with 2 instead of
    // carrying on.
    if (!replaceItem(idComputerTree, tree)) {
        delete tree;
        tree = nullptr;
        endDialog(2);
        return true;
    }
    tree->onSelectionChanged(
        [this](gtreeView::item* it) { treeSelectionChanged(static_cast<gcomputerEntry*>(tree->itemData(it))); });
    tree->onDoubleClick([this](gtreeView::item* it) {
        // The root is the network itself and not a computer, so it is tested before the item data
        // is taken as an entry.
        if (it == tree->rootItem())
            networkDoubleClicked();
        else
            treeDoubleClicked(static_cast<gcomputerEntry*>(tree->itemData(it)));
    });

    own = gownAddresses::ofThisConsole();
    if (own.isEmpty()) {
        tell(msgNetworkUnreachable, messageStyle::ok | messageStyle::iconStop);
        endDialog(2);
        return true;
    }
    tree->insertItem(nullptr, gstr::loaded(msgNetworkText), gtreeView::picture::network, false);

    checkItem(idReconnect, readSetting(reconnectSetting) != 0);
    checkItem(idUseCachedStation, readSetting(useCachedStation) != 0);
    checkItem(idUseLocalImages, readSetting(useLocalImages) != 0);
    checkItem(idLogOnlyAlarms, readSetting(logOnlyAlarms) != 0);
    // Runs after the boxes are set from the settings, because a checked station cache clears and
    // disables the local images box whatever was stored for it.
    applyCacheRule();
    if (administrator)
        checkItem(idAdministratorToClose, readSetting(disconnectLevel) == userLevelAdministrator);

    initChoice();

    startSearch();
    setTimer(mergeTimer, mergePeriodMs);
    updateOkButton();
    return true;
}

void gremoteConnectBase::startSearch()
{
    // What the search running found is shown before it goes.
    mergePendingEntries();
    endSearch();
    const probeSettings settings = probeSettings::read();
    probed = settings.broadcastAddress != 0 ? settings.broadcastAddress : 0xFFFFFFFF;
    searchStarted = getTickCount();
    search = std::make_unique<gcomputerSearch>(own);
    search->start(settings);
}

// If the wait for answers is already over, the operator is told at once and a new search starts.
// Otherwise the request is only remembered, and a later timer tick tells the operator if there is
// still no answer.
void gremoteConnectBase::networkDoubleClicked()
{
    if (answered)
        return;
    networkAsked = true;
    if (tellIfNoConsoleAnswered())
        startSearch();
}

bool gremoteConnectBase::tellIfNoConsoleAnswered()
{
    if (!networkAsked || answered || getTickCount() - searchStarted < answerWaitMs)
        return false;
    // Cleared before the message is shown, so that a timer tick during it cannot show it a second
    // time.
    networkAsked = false;
    gstr text;
    text.appendFormat(gstr::loaded(msgNoConsoleAnswered), gstr(addressText(probed).c_str()));
    showMessage(text.c_str(), messageStyle::ok | messageStyle::iconInformation);
    return true;
}

// Both OnDestroy and the destructor come here. The search object is kept after stopping, so stop
// can be called on it more than once.
void gremoteConnectBase::endSearch()
{
    if (search)
        search->stop();
}

void gremoteConnectBase::OnDestroy()
{
    endSearch();
    gdialog::OnDestroy();
}

void gremoteConnectBase::OnTimer(uint32_t timerId)
{
    if (timerId == mergeTimer)
        mergePendingEntries();
    else
        gdialog::OnTimer(timerId);
}

void gremoteConnectBase::mergePendingEntries()
{
    if (!search || !tree)
        return;
    for (gfoundComputer& found : search->takeFound()) {
        // Set before the entry is examined, so an answer that addComputerEntry then drops counts
        // as well.
        answered = true;
        addComputerEntry(std::make_unique<gcomputerEntry>(gstr(found.fullName.c_str()), found.address, found.numericName), false);
    }
    tellIfNoConsoleAnswered();
}

// Takes ownership in every case. A refused or duplicate entry is destroyed on return, so callers
// must go on with the returned pointer, which may be an older entry of the same name or null, and
// not with the one they passed.
gcomputerEntry* gremoteConnectBase::addComputerEntry(std::unique_ptr<gcomputerEntry> entry, bool complain)
{
    if (!entry || !tree)
        return nullptr;
    if (entry->isAddressIn(own)) {
        if (complain)
            tell(msgCannotConnectToSelf, messageStyle::ok);
        return nullptr;
    }
    for (const auto& knownEntry : known)
        if (knownEntry->isSameName(*entry))
            return knownEntry.get();
    // The plain pointer is taken before the move, which leaves entry empty.
    gcomputerEntry* shown = entry.get();
    known.push_back(std::move(entry));
    shown->insertIntoTree(*tree);
    return shown;
}

void gremoteConnectBase::setProposedName(const gstr& name)
{
    // The flag marks the text change as the program's own; without it, OnControlNotify could take
    // the proposed name for one the operator typed.
    proposing = true;
    setItemText(idStationName, name);
    proposing = false;
    nameTyped = false;
    updateOkButton();
}

gstr gremoteConnectBase::stationName() const { return itemText(idStationName); }

void gremoteConnectBase::applyCacheRule()
{
    if (isChecked(idUseCachedStation)) {
        checkItem(idUseLocalImages, false);
        enableItem(idUseLocalImages, false);
    } else {
        enableItem(idUseLocalImages, true);
    }
}

bool gremoteConnectBase::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (controlId == idStationName && code == notifyEditChanged) {
        // Emptying the field counts as not having typed a name.
        if (!proposing)
            nameTyped = !stationName().isEmpty();
        updateOkButton();
        return true;
    }
    if (controlId == idUseCachedStation && code == notifyClicked) {
        applyCacheRule();
        return true;
    }
    return gdialog::OnControlNotify(controlId, code);
}

void gremoteConnectBase::OnOK()
{
    const gstr name = stationName();
    if (name.isEmpty())
        return;
    // An early check that spares the rest of the work. The name can still be taken before the
    // station is entered, so enterAddedStation has the last word.
    if (remoteStationTable().find(name)) {
        tell(msgStationNameUsed, messageStyle::ok);
        return;
    }
    std::vector<const gcomputerEntry*> computers;
    // If no computer is chosen, the dialog stays open and nothing has been created or saved.
    if (!chosenComputers(computers) || computers.empty())
        return;

    gremoteStationSettings values;
    // The level is 0 unless an administrator has checked the box.
    values.disconnectLevel = administrator && isChecked(idAdministratorToClose) ? userLevelAdministrator : 0;
    values.useCachedStation = isChecked(idUseCachedStation) ? 1 : 0;
    values.useLocalImages = isChecked(idUseLocalImages) ? 1 : 0;
    values.logOnlyAlarms = isChecked(idLogOnlyAlarms) ? 1 : 0;

    auto made = std::make_unique<gremoteStation>(values);
    gremoteStation& station = *made;
    // The reference keeps the station while it is filled and started, whatever its link does
    // meanwhile.
    gremoteStationRef held(&station);
    std::vector<gaddedComputer> tried;
    for (const gcomputerEntry* computer : computers)
        tried.push_back({computer->getAddress(), computer->getFullName()});
    // Entered under the station lock; what follows, and a name taken meanwhile, once it is
    // released.
    if (enterAddedStation(made, name, tried)) {
        // The options are saved only once the station is entered; a name refused at that point
        // leaves the stored ones untouched.
        const bool reconnect = isChecked(idReconnect);
        writeSetting(reconnectSetting, reconnect ? 1 : 0);
        // For other users the value is 0 whatever the box was, and writing it would overwrite the
        // administrator's stored choice.
        if (administrator)
            writeSetting(disconnectLevel, values.disconnectLevel);
        writeSetting(useCachedStation, values.useCachedStation);
        writeSetting(useLocalImages, values.useLocalImages);
        writeSetting(logOnlyAlarms, values.logOnlyAlarms);

        // Uses the reference rather than made, which was handed to enterAddedStation; held keeps
        // the station alive through this call.
        startAddedStation(station, reconnect, values);
        refreshNetworkWindow();
        stationStarted(name);
        endDialog(1);
    } else {
        tell(msgStationNameUsed, messageStyle::ok);
    }
}
