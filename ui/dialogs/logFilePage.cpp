/*
 * Edits the journal's file, size limit and warning, and the log window's line count. Values pass
 * through two steps: OnKillActive validates the edits and leaves the numbers in kilobytes and
 * lineCount, and OnApply uses those members without reading the edits again, so it relies on that
 * check having run. Choosing another journal file goes round this path and takes effect at once in
 * browse.
 */
#include "ui/dialogs/logFilePage.h"

#include <algorithm>

#include "base/gfileName.h"
#include "base/gsettings.h"
#include "base/plog.h"
#include "definition/gsignOnState.h"
#include "ui/qt/fieldcontrols.h"
#include "resources/dialogs.h"
#include "ui/windows/logWindow.h"
#include "ui/windows/messageBoxes.h"

namespace {
constexpr int textBadJournalSize = 41125;
constexpr int textBadLogWindowLines = 41128;
constexpr uint32_t bytesPerKilobyte = 1024;
}

CLogFilePage::CLogFilePage(CLogWindow& logWindow) : gpropertyPage(dialogTemplateOrEmpty(iddLogFilePreferences)), window(logWindow)
{}

CLogFilePage::~CLogFilePage() = default;

bool CLogFilePage::OnInitDialog()
{
    // While this is false, change notifications from the edits do not mark the page modified. It
    // turns true only once both edits are filled and their modified flags cleared.
    initialised = false;
    size.subclassDlgItem(idSize, *this);
    lines.subclassDlgItem(idLines, *this);
    gstr path;
    plog::getFileName(path);
    setItemText(idFile, path);

    const uint32_t limit = plog::getSizeLimit();
    checkItem(idLimitSize, limit != 0);
    // The journal counts in bytes and the page in kilobytes: 1048576 shows as 1024, and a
    // remainder below 1024 bytes is dropped.
    size.setValue(limit / bytesPerKilobyte);
    for (uint32_t id : {idSize, idSizeSpin, idSizeUnit, idSizeWarning})
        enableItem(id, limit != 0);
    checkItem(idSizeWarning, plog::getSizeWarning());
    // A negative capacity becomes 0 here; cast directly, it would turn into a huge unsigned
    // number.
    lines.setValue(static_cast<uint32_t>(std::max(window.getCapacity(), 0)));
    setEditModified(size.edit(), false);
    setEditModified(lines.edit(), false);
    initialised = true;

    // Has to follow the enabling by size limit above, which would otherwise switch some of these
    // controls on again.
    if (!localSecurityLevels().allows(actionLogFile))
        for (uint32_t id : {idFileLabel, idFile, idBrowse, idLimitSize, idSize, idSizeSpin, idSizeUnit, idSizeWarning})
            enableItem(id, false);
    return true;
}

void CLogFilePage::browse()
{
    gstr current;
    plog::getFileName(current);
    gfileName file(current);
    if (!askForJournalFile(file))
        return;
    // The console runs with its journal open; should it have closed, nothing is changed.
    if (!plog::isOpen() || !plog::change(file))
        return;
    rememberJournalFile(file);
    setItemText(idFile, file.path);
    if (sheet())
        sheet()->cancelToClose();
}

void CLogFilePage::sizeLimitClicked()
{
    const bool limited = isChecked(idLimitSize);
    for (uint32_t id : {idSize, idSizeSpin, idSizeUnit, idSizeWarning})
        enableItem(id, limited);
    setModified();
}

// The value is brought into 1 to top before the step is taken. An empty edit counts as 1, so up
// gives 2 and down leaves 1. With a top of 32767, a typed 100000 becomes 32767 on up and 32766 on
// down.
void CLogFilePage::step(CIntegerEdit& edit, uint32_t top, int direction)
{
    const uint32_t value = std::clamp(edit.getValueOrZero(), uint32_t{1}, top);
    if (direction > 0 && value < top)
        edit.setValue(value + 1);
    else if (direction < 0 && value > 1)
        edit.setValue(value - 1);
    else
        edit.setValue(value);
    setModified();
}

bool CLogFilePage::validate(uint32_t editId, const CIntegerEdit& edit, uint32_t top, int messageId, uint32_t& value)
{
    // An empty edit reads as 0 and is therefore refused. The value is handed back even on refusal,
    // so callers must heed the result.
    value = edit.getValueOrZero();
    if (value >= 1 && value <= top)
        return true;
    gwarningBoxById(messageId);
    focusItem(editId);
    selectItemText(editId);
    return false;
}

bool CLogFilePage::OnKillActive()
{
    // Zero stands for "no limit" and remains when the box is unchecked; the size edit is then not
    // validated, whatever it holds.
    kilobytes = 0;
    if (isChecked(idLimitSize) && !validate(idSize, size, largestSize, textBadJournalSize, kilobytes))
        return false;
    return validate(idLines, lines, largestLines, textBadLogWindowLines, lineCount);
}

void CLogFilePage::OnApply()
{
    const bool warn = isChecked(idSizeWarning);
    // The largest size accepted, 4194303 kB, gives 4294966272 bytes and still fits in 32 bits. One
    // kilobyte more would wrap to 0, which means no limit.
    plog::setSizeLimit(kilobytes * bytesPerKilobyte);
    plog::setSizeWarning(warn);
    writeSetting(setting(gsettingPlace::settings, "LogFileSize"), static_cast<int32_t>(kilobytes));
    writeSetting(setting(gsettingPlace::settings, "LogSizeWarning"), warn ? 1 : 0);
    window.setCapacity(static_cast<int32_t>(lineCount));
}

bool CLogFilePage::OnControlNotify(uint32_t controlId, uint32_t code)
{
    switch (controlId) {
    case idBrowse:
        if (code == notifyClicked)
            browse();
        return true;
    case idLimitSize:
        if (code == notifyClicked)
            sizeLimitClicked();
        return true;
    case idSizeSpin:
    case idLinesSpin:
        if (code == notifySpinUp || code == notifySpinDown)
            step(controlId == idSizeSpin ? size : lines, controlId == idSizeSpin ? largestSizeStep : largestLines,
                 code == notifySpinUp ? 1 : -1);
        return true;
    case idSize:
    case idLines:
        if (code == notifyEditChanged && initialised && isEditModified(item(controlId)))
            setModified();
        return true;
    case idSizeWarning:
        if (code == notifyClicked)
            setModified();
        return true;
    default: return gpropertyPage::OnControlNotify(controlId, code);
    }
}
