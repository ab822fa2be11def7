/*
 * Fills a drop-down with the remote stations in name order, then puts this computer's on top. The
 * data of each entry is a gremoteStationRef allocated on the heap and owned by the box. Entries
 * must therefore leave through releaseEntries, as they do at a refill and in the destructor.
 */
#include "ui/controls/stationComboBox.h"

#include "definition/gsignOnState.h"
#include "network/gremoteStationView.h"
#include "network/gremoteStationTable.h"
#include "network/gsignOn.h"
#include "screens/gscreen.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/screenDoc.h"

namespace {
constexpr int textLocal = 135;

// The station of the screen shown in the main window's active view.
gremoteStation* activeStation()
{
    // Null when there is no main window, no active screen document or no screen in it; fill then
    // falls back on the first entry.
    CMainFrame* frame = CMainFrame::getMainFrame();
    CScreenDoc* doc = frame ? activeScreenDocument(*frame) : nullptr;
    return doc && doc->screen() ? doc->screen()->station : nullptr;
}

// A user signed on at this console itself: not through a link session or a serial-bus port,
// whose sign-ons leave this console's own level at 0.
bool signedOnHere()
{
    // Held over both reads, so that the signed-on state and the level belong to the same moment.
    gmutexLock hold(localSecurityLevels().signOnLock);
    return isSignedOn() && localSecurityLevels().userLevel.load() >= userLevelNone;
}
}

CStationComboBox::CStationComboBox(QWidget* parent) : COwnerComboBox(parent) {}

CStationComboBox::~CStationComboBox() { releaseEntries(); }

void CStationComboBox::releaseEntries()
{
    // The references are deleted first: once the entries are removed, nothing points to them any
    // more.
    for (int i = entryCount() - 1; i >= 0; --i)
        delete static_cast<gremoteStationRef*>(entryData(i));
    removeAllEntries();
}

gremoteStation* CStationComboBox::stationAt(int index) const
{
    auto* ref = static_cast<gremoteStationRef*>(entryData(index));
    return ref ? ref->station : nullptr;
}

gremoteStation* CStationComboBox::getSelectedStation() const { return stationAt(selectedIndex()); }

void CStationComboBox::fill(int includeLocal, int onlyLocalSignOn)
{
    releaseEntries();
    // Used only for comparing addresses, never followed.
    const gremoteStation* preferred = activeStation();
    int selected = -1;
    for (const gremoteStationRef& ref : remoteStationTable().stations()) {
        gremoteStation* station = ref.station;
        if (getStationLinkState(station) == gremoteStationView::linkEnded)
            continue;
        const gremoteStationView view(*station);
        // A remote station's record shows a level only while this console is signed on there.
        if (onlyLocalSignOn && view.userLevel() <= 0)
            continue;
        int at = 0;
        // "(Locale)" goes in after this loop, so it takes no part in the name comparison.
        while (at < entryCount() && gremoteStationView(*stationAt(at)).name().collate(view.name()) <= 0)
            ++at;
        // The entry gets its own copy of the reference, which releaseEntries deletes.
        insertEntry(at, view.name(), new gremoteStationRef(ref));
        // Keeps the selection on the same station: selected 1, insertion at 0, gives 2.
        if (selected >= at)
            ++selected;
        if (station == preferred)
            selected = at;
    }
    const bool localOpen = getStationLinkState(localStation) == gremoteStationView::linkConnected;
    if ((includeLocal || localOpen) && (!onlyLocalSignOn || signedOnHere())) {
        // Goes to the top whatever its text, so a remote selection at 2 moves to 3. An active
        // remote station keeps the selection over this one.
        insertEntry(0, gstr::loaded(textLocal), new gremoteStationRef(localStation));
        if (selected >= 0)
            ++selected;
        else if (preferred == localStation)
            selected = 0;
    }
    // The preferred station may have been filtered out; an empty list stays at -1.
    if (selected < 0 && entryCount() > 0)
        selected = 0;
    select(selected);
    measureDropDown();
}

bool CStationComboBox::selectStation(const gremoteStation* station)
{
    // Stations are matched by address, not by name.
    for (int i = 0; i < entryCount(); ++i)
        if (stationAt(i) == station) {
            select(i);
            return true;
        }
    return false;
}

void CStationComboBox::OnChoice()
{
    // Calling an empty std::function would throw.
    if (choiceChanged)
        choiceChanged();
}
