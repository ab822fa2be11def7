/*
 * Lets the operator pick, browse for, type or clear the image library path, and keeps the recent
 * list. Until OK, every route only changes the field and the chosen member. OnOK reads the field
 * afresh, checks the file, sets or clears the path, reloads the images if asked, and rebuilds the
 * recent list from the combo box.
 */
#include "ui/dialogs/imageLibraryDialog.h"

#include <algorithm>
#include <cstdio>

#include "base/gregistryKey.h"
#include "definition/gstationState.h"
#include "ui/qt/fieldcontrols.h"
#include "resources/dialogs.h"
#include "screens/gbitmapHashtable.h"

namespace {
// Reading and writing share these names, so they must keep one format: index 7 gives "007". The
// buffer has room for any 32-bit number with its sign.
gstr entryName(int32_t index)
{
    char name[16];
    std::snprintf(name, sizeof name, "%03d", static_cast<int>(index));
    return gstr(name);
}
}

CImageLibraryDialog::CImageLibraryDialog(gwindow* parent) : gdialog(dialogTemplateOrEmpty(iddImageLibrary), parent) {}

std::vector<gstr> CImageLibraryDialog::readRecentLibraries()
{
    const gregistryKey section = gregistryKey::profileSection(gstr(recentSection));
    // The count comes from the profile and may hold any number; clamping bounds the loop below to
    // 20 entries.
    const int32_t n = std::clamp(section.readInt(gstr("n"), 0), 0, mostRecent);
    std::vector<gstr> paths;
    for (int32_t i = 0; i < n; ++i) {
        gstr path = section.readString(entryName(i), gstr(defaultLibraryPath));
        // An empty entry names no file: nothing to offer.
        if (!path.isEmpty())
            paths.push_back(path);
    }
    return paths;
}

void CImageLibraryDialog::writeRecentLibraries(const std::vector<gstr>& paths)
{
    const gregistryKey section = gregistryKey::profileSection(gstr(recentSection));
    // Entries beyond the new count are not removed from the section; readers stop at "n" and do
    // not see them.
    const int32_t n = std::min(static_cast<int32_t>(paths.size()), mostRecent);
    section.writeInt(gstr("n"), n);
    for (int32_t i = 0; i < n; ++i)
        section.writeString(entryName(i), paths[static_cast<size_t>(i)]);
}

bool CImageLibraryDialog::screensFollowTheLibrary() { return gstationIsOpen != 0 && !imageLibrary.holdsStationImages(); }

bool CImageLibraryDialog::OnInitDialog()
{
    QWidget* combo = item(idLibrary);
    for (const gstr& path : readRecentLibraries())
        comboAdd(combo, path);
    const bool hasPath = getImageLibraryPath(chosen) != 0;
    if (hasPath) {
        const int32_t at = comboFindExact(combo, chosen.path);
        // The library in use may be absent from the recent list. The negative index then clears
        // the selection, and the path is written afterwards so that it is what the field ends up
        // showing.
        comboSetCurrent(combo, at);
        if (at < 0)
            setItemText(idLibrary, chosen.path);
    } else {
        comboSetCurrent(combo, -1);
        enableItem(idNone, false);
    }
    const bool follow = screensFollowTheLibrary();
    checkItem(idUpdateScreens, follow);
    enableItem(idUpdateScreens, follow);
    return true;
}

bool CImageLibraryDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (controlId == idBrowse && code == notifyClicked) {
        browse();
        return true;
    }
    if (controlId == idNone && code == notifyClicked) {
        chooseNone();
        return true;
    }
    // A listed path is not empty, since readRecentLibraries leaves empty ones out, so a selection
    // enables the button without a look at the text; typing has to check it.
    if (controlId == idLibrary) {
        if (code == notifyEditChanged)
            enableItem(idNone, !itemText(idLibrary).isEmpty());
        else if (code == notifySelectionChanged)
            enableItem(idNone, true);
        return true;
    }
    return gdialog::OnControlNotify(controlId, code);
}

void CImageLibraryDialog::browse()
{
    if (!chooseImageLibraryFile(chosen))
        return;
    QWidget* combo = item(idLibrary);
    const int32_t at = comboFindExact(combo, chosen.path);
    comboSetCurrent(combo, at);
    if (at < 0)
        setItemText(idLibrary, chosen.path);
    enableItem(idNone, true);
}

void CImageLibraryDialog::chooseNone()
{
    chosen = gfileName();
    comboSetCurrent(item(idLibrary), -1);
    setItemText(idLibrary, gstr(""));
    // Comes after the two field changes, so that a selection notification sent during them cannot
    // leave the button enabled.
    enableItem(idNone, false);
}

void CImageLibraryDialog::OnOK()
{
    // What the field shows is the choice, whether picked, browsed for or typed; a file that
    // is not there, or no library, is refused (the box says which) and the dialog stays.
    chosen = gfileName(itemText(idLibrary));
    // An empty field skips the file check because it means no library. A refusal returns before
    // any setting or list is touched.
    if (!chosen.path.isEmpty() && !gbitmapHashtable::checkLibraryFile(chosen, 1)) {
        if (QWidget* field = item(idLibrary))
            field->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (chosen.path.isEmpty())
        clearImageLibraryPath();
    else
        setImageLibraryPath(chosen);
    // The condition is asked again because the box was set up when the dialog opened. reload takes
    // no path, so it has to come after the new one is set.
    if (isChecked(idUpdateScreens) && screensFollowTheLibrary())
        imageLibrary.reload();

    QWidget* combo = item(idLibrary);
    std::vector<gstr> paths;
    if (!chosen.path.isEmpty())
        paths.push_back(chosen.path);
    // With A, B, C in the combo and B chosen, the list becomes B, A, C; with no library chosen it
    // stays A, B, C. A new path on top of 20 entries makes 21, and writeRecentLibraries drops the
    // last.
    for (int32_t i = 0; i < comboCount(combo); ++i) {
        const gstr path = comboText(combo, i);
        if (chosen.path.isEmpty() || !(path == chosen.path))
            paths.push_back(path);
    }
    writeRecentLibraries(paths);
    endDialog(1);
}

void showImageLibraryDialog(gwindow* parent)
{
    CImageLibraryDialog dialog(parent);
    dialog.doModal();
}
