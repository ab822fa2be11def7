/*
 * Builds a dialog from a linked computer's description, shows it, and exchanges button requests
 * and updates with that computer. The receive thread enters through receiveDescription, which
 * reads, registers and posts the dialog, and later through receiveUpdateFor, which finds it again
 * by handle. The window's thread enters through onInit, onButton, onAbort and onEnd. The two sides
 * meet in the waiting flag, which says who may touch the values, and in the receiving and orphaned
 * flags, which settle who deletes the dialog.
 */
#include "network/gremoteDialog.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/glinkCode.h"
#include "base/gthread.h"
#include "network/glinkAnswer.h"
#include "network/gremoteRuntimeDialogs.h"
#include "network/gremoteStation.h"

namespace {

// The dialogs known by handle.
std::mutex handleLock;
// Callers hold handleLock. The table does not own the dialogs, so an entry has to go before its
// dialog is deleted. The map itself is never destroyed, which keeps it usable while the process's
// statics go.
std::unordered_map<uint32_t, gremoteDialog*>& handles()
{
    static auto* table = new std::unordered_map<uint32_t, gremoteDialog*>;
    return *table;
}

uint32_t newHandle()
{
    static std::atomic<uint32_t> last{0};
    uint32_t h;
    // The counter wraps: after 4294967295 the increment gives 0, which is skipped, and the next
    // turn gives 1.
    do
        h = ++last;
    while (h == 0);
    return h;
}

// A request as the dialog made it, for the link side to write.
class dialogRequest : public glinkAnswer {
public:
    explicit dialogRequest(std::vector<uint8_t> made) : bytes(std::move(made)) {}
    void writeTo(gbyteStream& link) override { link.writeBytes(bytes.data(), static_cast<int32_t>(bytes.size())); }

private:
    // Owned here because sendRequest returns without waiting for the link side to write.
    std::vector<uint8_t> bytes;
};

}

gremoteDialog::gremoteDialog(gremoteStation* station) : station(station), handle(newHandle())
{
    if (station)
        linkGeneration = station->linkEstablishments();
}

gremoteDialog::~gremoteDialog() = default;

gremoteDialog* gremoteDialog::lookUp(const gremoteStation& station, uint32_t handle)
{
    auto it = handles().find(handle);
    // A handle that belongs to another station's dialog gives null, just like an unknown one.
    return it != handles().end() && it->second->station.station == &station ? it->second : nullptr;
}

gremoteDialog* gremoteDialog::find(const gremoteStation& station, uint32_t handle)
{
    std::lock_guard<std::mutex> hold(handleLock);
    return lookUp(station, handle);
}

void gremoteDialog::readFrom(gbyteStream& stream)
{
    // Taken before anything else: the value and focus records are read and written according to
    // it.
    version = stream.version;
    serverId = stream.readInt32();
    gruntimeDialog::readFrom(stream);
    if (station.isRemote() && station.station->name.length > 0) {
        gstr caption(station.station->name);
        caption.append(" - ");
        caption.append(title);
        title = caption;
    }
    // Inserting at the front reverses the order: if items 0, 2 and 3 have values, the list runs 3,
    // 2, 0. It must be complete before readValues, which reads one value per node.
    for (int32_t i = 0; i < itemCount(); ++i)
        if (sclDialogItem* item = findItem(i); item->hasValue())
            values.insert(values.begin(), valueNode{item, sclValue()});
    readValues(stream);
}

void gremoteDialog::readValues(gbyteStream& stream)
{
    for (valueNode& node : values)
        node.value.readFrom(stream);
    if (version >= endMarkVersion && stream.readInt32() != 0)
        throw fsocketError::badData;
}

void gremoteDialog::writeValues(gbyteStream& stream) const
{
    for (const valueNode& node : values)
        node.value.writeTo(stream);
    if (version >= endMarkVersion)
        stream.writeInt32(0);
}

void gremoteDialog::readFocus(gbyteStream& stream)
{
    const int32_t index = stream.readInt32();
    if (index == -1) {
        focusItem = nullptr;
    } else if (sclDialogItem* item = findItem(index)) {
        focusItem = item;
    } else {
        throw fsocketError::badData;
    }
    // An older peer's record ends with the index; reading on would take bytes of the next message.
    if (version < endMarkVersion)
        return;
    for (valueNode& node : values)
        node.item->readLineChanges(stream);
    if (stream.readByte() != 0)
        throw fsocketError::badData;
}

void gremoteDialog::receiveUpdate(gbyteStream& stream)
{
    if (stream.readByte() != 0) {
        // Set before close(), so that an abort that follows sends no cancel back.
        closeAsked = true;
        close();
        return;
    }
    // Only a held window leaves the items and the form to this thread.
    if (!waiting)
        throw fsocketError::badData;
    readValues(stream);
    readFocus(stream);
    applyValues();
    // Cleared only once the update is read and applied. If a read throws, the dialog still counts
    // as waiting.
    waiting = false;
    update();
}

int gremoteDialog::applyValues()
{
    for (valueNode& node : values) {
        node.item->applyLineChanges(form);
        // A value the item cannot show leaves the control as it was.
        node.item->showValue(form, node.value);
    }
    return 1;
}

int gremoteDialog::onInit()
{
    if (closeAsked)
        return 0;
    return applyValues();
}

int32_t gremoteDialog::onButton(int32_t id)
{
    // The first control whose value cannot be read stops the button with 0: nothing is sent and
    // the dialog does not start waiting.
    for (valueNode& node : values)
        if (!node.item->readValue(form, node.value))
            return 0;
    if (!linkStillUp())
        return -1;
    sendRequest(static_cast<uint32_t>(id), true);
    return holdOpen;
}

void gremoteDialog::onAbort()
{
    // Closed by the computer, or its link gone: nobody waits for the cancel.
    if (!closeAsked && linkStillUp())
        sendRequest(0, false);
}

void gremoteDialog::onEnd()
{
    // Out of the table first, so that no later update can find the dialog. One already being
    // received has set receiving, and its thread then does the deletion.
    leave();
    bool deleteNow = false;
    {
        std::lock_guard<std::mutex> hold(handleLock);
        if (receiving)
            orphaned = true;
        else
            deleteNow = true;
    }
    if (deleteNow)
        delete this;
}

bool gremoteDialog::isOwnerAlive()
{
    gremoteStation* s = station.station;
    if (closeAsked || !s || s->hasEnded())
        return false;
    // A window held for an answer that the lost link will never bring.
    return !waiting || linkStillUp();
}

bool gremoteDialog::linkStillUp() const
{
    gremoteStation* s = station.station;
    // Being connected is not enough: a dialog described on establishment 3 is dead once the
    // station has linked again as 4.
    return s && s->link().isConnected() && s->linkEstablishments() == linkGeneration;
}

std::vector<uint8_t> gremoteDialog::request(uint32_t argument, bool withValues) const
{
    gmemoryStream out;
    out.version = version;
    out.writeByte(linkCode::dialogUpdate);
    out.writeInt32(serverId);
    out.writeUInt32(handle);
    out.writeUInt32(argument);
    if (withValues)
        writeValues(out);
    out.flush();
    return std::vector<uint8_t>(out.bytes(), out.bytes() + out.size());
}

void gremoteDialog::sendRequest(uint32_t argument, bool withValues)
{
    // Copied before waiting is set, since the values may change under this thread afterwards.
    std::vector<uint8_t> out = request(argument, withValues);
    // From here the receive thread may read the answer into the values and the form.
    if (withValues)
        waiting = true;
    // Only on the link that carried the dialog.
    gremoteStationRef question(station);
    question.linkGeneration = linkGeneration;
    handLinkAnswer(question, std::make_unique<dialogRequest>(std::move(out)));
}

void gremoteDialog::join()
{
    station.station->registerRuntimeDialog(this);
    std::lock_guard<std::mutex> table(handleLock);
    handles()[handle] = this;
}

void gremoteDialog::leave()
{
    station.station->withdrawRuntimeDialog(this);
    std::lock_guard<std::mutex> table(handleLock);
    handles().erase(handle);
}

void gremoteDialog::receiveDescription(gremoteStation& station, gbyteStream& stream)
{
    auto dialog = std::make_unique<gremoteDialog>(&station);
    dialog->readFrom(stream);
    if (station.allowsUserInterface()) {
        dialog->join();
        // Ownership is given up before posting: once the post succeeds, the window may end and
        // delete the dialog at any moment, so it is not touched again here.
        gremoteDialog* shown = dialog.release();
        if (gpostRuntimeDialog(msgShowRuntimeDialog, &station, shown))
            return;
        // The post failed, so no window will call onEnd: the dialog is withdrawn here and owned
        // again, to be deleted on return.
        shown->leave();
        dialog.reset(shown);
    }
    // Nothing shows it: the computer's program hears a cancel rather than waiting for ever.
    const std::vector<uint8_t> out = dialog->request(0, false);
    station.post([&](gbyteStream& link) { link.writeBytes(out.data(), static_cast<int32_t>(out.size())); });
}

void gremoteDialog::receiveUpdateFor(gremoteStation& station, gbyteStream& stream)
{
    // The dialog's id on the computer is read only to pass over it; the handle alone selects the
    // dialog.
    stream.readInt32();
    const uint32_t handle = stream.readUInt32();
    gremoteDialog* dialog = nullptr;
    {
        std::lock_guard<std::mutex> hold(handleLock);
        dialog = lookUp(station, handle);
        if (!dialog)
            throw fsocketError::badData;
        // Marked under the same lock as the lookup; otherwise onEnd could delete the dialog
        // between the two.
        dialog->receiving = true;
    }
    // Runs on success and on failure alike, and may delete the dialog, so nothing uses it
    // afterwards. The deletion comes after the lock is released.
    auto done = [dialog] {
        bool ended = false;
        {
            std::lock_guard<std::mutex> hold(handleLock);
            dialog->receiving = false;
            ended = dialog->orphaned;
        }
        if (ended)
            delete dialog;
    };
    try {
        dialog->receiveUpdate(stream);
    } catch (...) {
        done();
        throw;
    }
    done();
}
