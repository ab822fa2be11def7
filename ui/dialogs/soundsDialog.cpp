/*
 * Edits the sound file of each console event in memory and writes the changes to the user's
 * registry keys on OK. OnInitDialog() reads each event's value into both stored and files;
 * browsing and clearing change files alone, and OnOK() compares the two. showSelected() sets the
 * file text and the buttons from files, so it has to follow every change of the selection or of a
 * file.
 */
#include "ui/dialogs/soundsDialog.h"

#include <cstdint>
#include <string>

#include "base/gfileName.h"
#include "base/gregistryKey.h"
#include "base/gstrBytes.h"
#include "ui/qt/fieldcontrols.h"
#include "platform/sound.h"
#include "resources/dialogs.h"
#include "ui/windows/messageBoxes.h"

namespace {
enum : int {
    textChooseSound = 41153,
    textCannotPlay = 41154,
};

gregistryKey eventKey(int32_t event) { return gregistryKey::atPath(soundEventKeyPath(event), registryHive::user); }
}

CSoundsDialog::CSoundsDialog(gwindow* parent) : gdialog(dialogTemplateOrEmpty(iddSounds), parent)
{
    onCommand(idBrowse, [this] { browse(); });
    onCommand(idPlay, [this] { play(); });
    onCommand(idNone, [this] {
        const int32_t event = selectedEvent();
        if (event < 0)
            return;
        // Only the copy in memory is cleared; the registry keeps its value until OK.
        files[static_cast<size_t>(event)] = gstr("");
        showSelected();
    });
}

CSoundsDialog::~CSoundsDialog() = default;

bool CSoundsDialog::OnInitDialog()
{
    QWidget* list = item(idEvents);
    for (int32_t event = 0; event < soundEventCount; ++event) {
        stored[static_cast<size_t>(event)] = eventKey(event).readString(gstr(""), gstr(""));
        files[static_cast<size_t>(event)] = stored[static_cast<size_t>(event)];
        // The list holds the event's number, not a pointer: 0 would read as no entry.
        listAdd(list, gstr::loaded(soundEventLabel(event)), reinterpret_cast<void*>(static_cast<intptr_t>(event + 1)));
    }
    listSetCurrent(list, 0);
    showSelected();
    return true;
}

int32_t CSoundsDialog::selectedEvent() const
{
    QWidget* list = item(idEvents);
    const int32_t at = list ? listCurrent(list) : -1;
    if (at < 0)
        return -1;
    // Undoes the offset of the fill: entry data 3 is event 2, and null data gives -1, the same as
    // no selection.
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(listData(list, at))) - 1;
}

void CSoundsDialog::showSelected()
{
    const int32_t event = selectedEvent();
    // The order matters: files is indexed only once the event is known not to be -1.
    const bool chosen = event >= 0 && files[static_cast<size_t>(event)].length > 0;
    setItemText(idFile, chosen ? files[static_cast<size_t>(event)] : gstr(""));
    enableItem(idBrowse, event >= 0);
    enableItem(idPlay, chosen);
    enableItem(idNone, chosen);
}

void CSoundsDialog::browse()
{
    const int32_t event = selectedEvent();
    if (event < 0)
        return;
    gstr title;
    title.appendFormat(gstr::loaded(textChooseSound), gstr::loaded(soundEventLabel(event)));
    gfileName file(files[static_cast<size_t>(event)]);
    // Without a choice the event keeps its file.
    if (!file.browse(gfileName::browseOpen, gfileName::soundFile, title))
        return;
    files[static_cast<size_t>(event)] = file.path;
    showSelected();
}

void CSoundsDialog::play()
{
    const int32_t event = selectedEvent();
    if (event < 0 || files[static_cast<size_t>(event)].length == 0)
        return;
    const gstr& file = files[static_cast<size_t>(event)];
    // A file that cannot be played stays chosen; the user is only told.
    if (gsoundOutput::current().playFile(utf8Of(file)))
        return;
    gstr text;
    text.appendFormat(gstr::loaded(textCannotPlay), file);
    gwarningBox(text);
}

bool CSoundsDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (controlId == idEvents && code == notifySelectionChanged) {
        showSelected();
        return true;
    }
    return gdialog::OnControlNotify(controlId, code);
}

void CSoundsDialog::OnOK()
{
    for (int32_t event = 0; event < soundEventCount; ++event) {
        const gstr& file = files[static_cast<size_t>(event)];
        const gstr& before = stored[static_cast<size_t>(event)];
        // Two files of no length count as unchanged. From "a.wav" to none the value is deleted,
        // from "a.wav" to "b.wav" it is written, and for an unchanged event the key is not written
        // at all.
        if (file.length == 0 ? before.length == 0 : file == before)
            continue;
        const gregistryKey key = eventKey(event);
        if (file.length == 0)
            key.deleteValue(gstr(""));
        else
            key.writeString(gstr(""), file);
    }
    endDialog(1);
}
