#pragma once
// A run-time dialog that a program on a linked computer builds: the computer describes it on the
// link (code 50), this console shows it for the operator, and every button pressed goes back as
// a request with the dialog's ids and the items' values; the computer then updates the dialog
// or closes it (code 51).
//
// The receive thread builds the dialog and posts it to the main window, which shows it on the
// user-interface thread; the window deletes it when its run ends. The computer names a dialog
// by a 32-bit handle of this console's own, looked up among the dialogs its link described:
// never by an address. Requests are written by the link side, not by the window's thread, so a
// computer that stops reading never freezes the operator's windows.
//
// Threads: the items and the form belong to the window's thread, except while the dialog waits
// for the computer's answer to a button: then the window is held and the receive thread alone
// reads the update into them. An update that comes while the dialog does not wait is refused.
#include <atomic>
#include <cstdint>
#include <vector>

#include "network/gremoteStationRef.h"
#include "script/gruntimeDialog.h"
#include "definition/sclValue.h"

class gbyteStream;
class gremoteStation;

class gremoteDialog : public gruntimeDialog {
public:
    // From this version the value records end with a word 0 and the focus record carries the
    // items' line changes and an end byte.
    static constexpr int32_t endMarkVersion = 600;

    explicit gremoteDialog(gremoteStation* station);
    ~gremoteDialog() override;

    // The receive loop's handling of code 50 and of code 51, each after its code byte. A
    // description that does not read is deleted whole; an update that names no dialog of this
    // station, or that comes while the dialog does not wait, is fsocketError::badData.
    static void receiveDescription(gremoteStation& station, gbyteStream& stream);
    static void receiveUpdateFor(gremoteStation& station, gbyteStream& stream);

    // The description: the computer's dialog id, the title (the caption becomes "station -
    // title", the title alone for a station without a name), the items, the buttons, the values.
    // Unknown item kinds, a second cancel button and a non-zero end word throw badData.
    void readFrom(gbyteStream& stream);
    // The value record, in value-list order; from endMarkVersion a word 0 follows.
    void readValues(gbyteStream& stream);
    void writeValues(gbyteStream& stream) const;
    // The focus record: the item index (-1 none); from endMarkVersion each valued item's line
    // changes and a byte 0.
    void readFocus(gbyteStream& stream);
    // An update, after the two words the loop read: a close flag, else values and focus, which
    // the window then shows.
    void receiveUpdate(gbyteStream& stream);
    // Every valued item shows its value (and its changed lines) in the form; 1.
    int applyValues();

    int onInit() override;
    int32_t onButton(int32_t id) override;
    void onAbort() override;
    void onEnd() override;
    bool isOwnerAlive() override;

    // One node per item that has a value, from the last such item to the first: the order of
    // the values on the link.
    struct valueNode {
        sclDialogItem* item;
        sclValue value;
    };
    std::vector<valueNode> values;

    gremoteStationRef station;
    int32_t serverId = 0;
    // This console's name for the dialog on the link; never 0.
    const uint32_t handle;
    // The peer's version, for the records it reads and writes.
    int32_t version = 0;
    // The link that carried the description: requests go only there.
    int32_t linkGeneration = 0;

    // A button's request went out and the window is held for the computer's answer.
    bool awaitsAnswer() const { return waiting; }
    // The dialog of this station with that handle while it is known, else null.
    static gremoteDialog* find(const gremoteStation& station, uint32_t handle);

private:
    // The request's bytes: opcode, ids, argument, and the values after a button.
    std::vector<uint8_t> request(uint32_t argument, bool withValues) const;
    // That request handed to the link side.
    void sendRequest(uint32_t argument, bool withValues);
    // The caller holds the handle table's lock.
    static gremoteDialog* lookUp(const gremoteStation& station, uint32_t handle);
    bool linkStillUp() const;
    // Known to the station (its run-time dialogs) and to the handle table.
    void join();
    void leave();

    // Set while a button's answer is awaited.
    std::atomic<bool> waiting{false};
    // The computer closed the dialog before its window ran.
    std::atomic<bool> closeAsked{false};
    // Under the handle table's lock: the receive thread reads into the dialog; the window's
    // end leaves the deletion to it.
    bool receiving = false;
    bool orphaned = false;
};
