#pragma once
// The "Journal" page of the preferences (dialog 263): the journal file, its size limit and
// the warning when it is nearly full, and how many lines the log window keeps.
//
// "&Parcourir..." switches the journal to another file at once: the new file is stored as
// "LogFile" only once the journal opened on it, and the sheet's "Annuler" then reads
// "Fermer", since the change cannot be undone. The open journal chosen again changes nothing.
// Leaving the page or confirming it checks the size (1 to 4194303 kB while limited) and the
// lines (1 to 400); applying sets the journal's limit and warning at once, stores
// "LogFileSize" and "LogSizeWarning", and gives the log window its lines. An operator below
// the "LogFileLevel" of the security levels sees the journal's settings greyed; the lines
// stay his to change. User-interface thread.
#include <cstdint>

#include "ui/qt/propertysheet.h"
#include "ui/controls/integerEdit.h"

class CLogWindow;

constexpr uint32_t iddLogFilePreferences = 263;

class CLogFilePage : public gpropertyPage {
public:
    enum : uint32_t {
        idFileLabel = 1190,
        idFile = 1188,
        idBrowse = 1195,
        idLimitSize = 1191,
        idSize = 1205,
        idSizeSpin = 1194,
        idSizeUnit = 1196,
        idSizeWarning = 1223,
        idLines = 1206,
        idLinesSpin = 1197,
    };
    // Kilobytes: what the edit takes, and the spin's top.
    static constexpr uint32_t largestSize = 4194303;
    static constexpr uint32_t largestSizeStep = 32767;
    static constexpr uint32_t largestLines = 400;

    explicit CLogFilePage(CLogWindow& logWindow);
    ~CLogFilePage() override;

protected:
    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnApply() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    void browse();
    void sizeLimitClicked();
    void step(CIntegerEdit& edit, uint32_t top, int direction);
    // The edit's value, or the message, the focus and the text selected when it is outside
    // 1 to top.
    bool validate(uint32_t editId, const CIntegerEdit& edit, uint32_t top, int messageId, uint32_t& value);

    CLogWindow& window;
    CIntegerEdit size;
    CIntegerEdit lines;
    uint32_t kilobytes = 0;
    uint32_t lineCount = 0;
    bool initialised = false;
};
