#pragma once
// A dialog of several pages under a row of tabs, with "OK", "Annuler" and "&Appliquer".
//
// Each page is a child dialog (a dlgChild template, whose caption names its tab), made the
// first time it is shown; pages never shown take no part. Leaving a page asks it first
// (OnKillActive: false keeps it shown, after it said why). "OK" and "&Appliquer" ask the page
// shown, then have every page made apply its values (OnApply) in the order they were added;
// "&Appliquer" is enabled while a page is marked changed. "Annuler" (Escape, the close box)
// applies nothing. After a change that cannot be undone, "Annuler" reads "Fermer". Ctrl+Tab
// and Ctrl+Page Down step to the next page, Ctrl+Shift+Tab and Ctrl+Page Up to the one before.
// User-interface thread; the pages must outlive the sheet's window.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/qt/dialog.h"

class gpropertySheet;
class gtabStrip;

class gpropertyPage : public gdialog {
public:
    explicit gpropertyPage(const gdialogTemplate& pageTemplate);
    ~gpropertyPage() override;

    gpropertySheet* sheet() const { return owner; }
    // A change of the operator's: "&Appliquer" follows the pages' marks.
    void setModified(bool changed = true);
    bool isModified() const { return modified; }

    // The page is shown.
    virtual void OnSetActive() {}
    // The page is left, or the sheet confirmed: false keeps it shown.
    virtual bool OnKillActive() { return true; }
    // "OK" or "&Appliquer": the page's values take effect and are stored.
    virtual void OnApply() {}

private:
    friend class gpropertySheet;
    gpropertySheet* owner = nullptr;
    bool modified = false;
};

// The sheet's template is built from its pages: it must be made after them.
struct gpropertySheetLayout {
    std::string caption; // UTF-8
    gdialogTemplate layout;
};

class gpropertySheet : private gpropertySheetLayout, public gdialog {
public:
    static constexpr uint32_t idTabs = 0x3020;
    static constexpr uint32_t idApply = 0x3021;
    static constexpr uint32_t idPageFrame = 0x3022;

    // The caption is UTF-8.
    gpropertySheet(std::string caption, std::vector<gpropertyPage*> pages, gwindow* parent = nullptr);
    ~gpropertySheet() override;

    int32_t pageCount() const { return static_cast<int32_t>(pages.size()); }
    int32_t activeIndex() const { return active; }
    gpropertyPage* page(int32_t index) const { return pages.at(static_cast<size_t>(index)); }
    // Shows that page as a click on its tab does; false when the page shown refused to go.
    bool setActivePage(int32_t index);
    // The page that many places further (Ctrl+Tab: 1, Ctrl+Shift+Tab: -1), round the end.
    void stepPage(int32_t step);
    // What "&Appliquer" does; false when the page shown refused.
    bool apply();
    // After a change that cannot be undone.
    void cancelToClose();
    // The pages' changed marks have moved.
    void pageModifiedChanged();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    bool showPage(int32_t index);

    std::vector<gpropertyPage*> pages;
    gtabStrip* tabs = nullptr;
    int32_t active = -1;
    grect pageArea; // dialog units: where the pages' top-left corners go
};
