/*
 * Shows several dialog pages in one window under a strip of tabs, with OK, Cancel and Apply
 * buttons. The constructor sizes the sheet to its largest page, and a page's window is made when
 * it is first shown, then hidden and shown again as the user moves about. Tabs, shortcuts and
 * Ctrl+Tab all go through setActivePage, which lets the page being left refuse. Pages report
 * changes to the sheet, which enables Apply while any page is modified. The sheet keeps plain
 * pointers to its pages and never deletes them.
 */
#include "ui/qt/propertysheet.h"

#include <QKeyEvent>
#include <QShortcut>

#include <algorithm>

#include "ui/qt/qtlayer.h"
#include "ui/qt/tabstrip.h"

namespace {
// Dialog units.
constexpr int16_t margin = 7;
constexpr int16_t tabHeight = 14;
constexpr int16_t frameInset = 4;
constexpr int16_t buttonWidth = 50;
constexpr int16_t buttonHeight = 14;
constexpr int16_t buttonGap = 4;

const char cancelText[] = "Annuler";
const char closeText[] = "Fermer";

// Ctrl+Tab and Ctrl+Shift+Tab, as they come up to the sheet's window.
class sheetTabKeys : public QObject {
public:
    sheetTabKeys(gpropertySheet& sheet, QObject* parent) : QObject(parent), sheet(sheet) {}

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if (!(key->modifiers() & Qt::ControlModifier) || (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab))
            return false;
        // Either form of the backward key counts: Backtab itself, or Tab with Shift held.
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        sheet.stepPage(back ? -1 : 1);
        // Consumes the key, so Qt does not also move the focus with it.
        return true;
    }

private:
    gpropertySheet& sheet;
};
}

gpropertyPage::gpropertyPage(const gdialogTemplate& pageTemplate) : gdialog(pageTemplate, nullptr) {}

gpropertyPage::~gpropertyPage() = default;

void gpropertyPage::setModified(bool changed)
{
    // The sheet hears of real changes only, so a page may call this on every keystroke.
    if (modified == changed)
        return;
    modified = changed;
    if (owner)
        owner->pageModifiedChanged();
}

gpropertySheet::gpropertySheet(std::string sheetCaption, std::vector<gpropertyPage*> sheetPages, gwindow* parent)
    : gdialog(layout, parent), pages(std::move(sheetPages))
{
    caption = std::move(sheetCaption);
    int16_t pageWidth = 0;
    int16_t pageHeight = 0;
    for (gpropertyPage* p : pages) {
        p->owner = this;
        p->setParentDialog(this);
        pageWidth = std::max(pageWidth, p->dialogTemplate().cx);
        pageHeight = std::max(pageHeight, p->dialogTemplate().cy);
    }
    const int16_t frameTop = margin + tabHeight;
    const int16_t frameWidth = static_cast<int16_t>(pageWidth + 2 * frameInset);
    const int16_t frameHeight = static_cast<int16_t>(pageHeight + 2 * frameInset);
    const int16_t buttonTop = static_cast<int16_t>(frameTop + frameHeight + margin);
    const int16_t width = static_cast<int16_t>(frameWidth + 2 * margin);
    // With a largest page of 200 by 100 units the frame is 208 by 108 with its top at 21, the page
    // area runs from (11, 25) to (211, 125), the buttons start at 136 and the sheet is 222 by 157.
    pageArea = {margin + frameInset, frameTop + frameInset, margin + frameInset + pageWidth, frameTop + frameInset + pageHeight};
    // Counts buttons from the right edge: on a sheet 222 wide, 0 gives 165, 1 gives 111 and 2
    // gives 57.
    auto buttonLeft = [&](int fromRight) {
        return static_cast<int16_t>(width - margin - fromRight * (buttonWidth + buttonGap) - buttonWidth);
    };
    layout.caption = caption.c_str();
    layout.cx = width;
    layout.cy = static_cast<int16_t>(buttonTop + buttonHeight + margin);
    layout.style = dlgCentered;
    layout.controls = {
        {gcontrolKind::staticText, idTabs, "", margin, margin, frameWidth, tabHeight},
        {gcontrolKind::groupBox, idPageFrame, "", margin, frameTop, frameWidth, frameHeight},
        {gcontrolKind::defaultPushButton, 1, "OK", buttonLeft(2), buttonTop, buttonWidth, buttonHeight, ctlTabStop},
        {gcontrolKind::pushButton, 2, cancelText, buttonLeft(1), buttonTop, buttonWidth, buttonHeight, ctlTabStop},
        {gcontrolKind::pushButton, idApply, "&Appliquer", buttonLeft(0), buttonTop, buttonWidth, buttonHeight,
         ctlTabStop | ctlDisabled},
    };
}

gpropertySheet::~gpropertySheet()
{
    // Pages may outlive the sheet, and setModified would then call through a dangling owner. A
    // page that has since joined another sheet keeps its new owner.
    for (gpropertyPage* p : pages)
        if (p->owner == this)
            p->owner = nullptr;
}

bool gpropertySheet::OnInitDialog()
{
    tabs = new gtabStrip();
    // If the strip cannot take its place the sheet goes on without one, which is why tabs is
    // tested before each later use.
    if (!replaceItem(idTabs, tabs)) {
        delete tabs;
        tabs = nullptr;
    } else {
        for (gpropertyPage* p : pages)
            tabs->addTab(p->dialogTemplate().caption);
        tabs->onChange = [this](int32_t tab) {
            // When the page being left refuses, the strip already shows the new tab and is set
            // back to the page still active.
            if (!setActivePage(tab) && tabs)
                tabs->select(active);
        };
    }
    // No page is active yet, so the first is shown directly, with none to ask for leave. A sheet
    // without pages stays at -1.
    active = -1;
    if (!pages.empty())
        showPage(0);
    // As on every sheet of tabs: Ctrl+Page Down and Ctrl+Tab show the next page, Ctrl+Page Up
    // and Ctrl+Shift+Tab the one before, wherever the focus is in the sheet. The page keys are
    // shortcuts, taken before a spin box steps with them; Tab with Control moves no focus and
    // comes up from the control that has it (with Shift, the desktop may call it Backtab).
    const struct {
        QKeyCombination keys;
        int32_t step;
    } moves[] = {{Qt::CTRL | Qt::Key_PageDown, 1}, {Qt::CTRL | Qt::Key_PageUp, -1}};
    for (const auto& move : moves) {
        auto* shortcut = new QShortcut(QKeySequence(move.keys), widget);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, widget, [this, step = move.step] { stepPage(step); });
    }
    // Parented to the widget, so the filter goes when the window does.
    widget->installEventFilter(new sheetTabKeys(*this, widget));
    return true;
}

void gpropertySheet::stepPage(int32_t step)
{
    const int32_t count = pageCount();
    if (count < 2 || active < 0)
        return;
    // Adding count before the second remainder keeps the index from being negative: of three
    // pages, stepping back from 0 gives (-1 + 3) % 3 = 2.
    setActivePage(((active + step) % count + count) % count);
}

bool gpropertySheet::showPage(int32_t index)
{
    gpropertyPage* p = pages.at(static_cast<size_t>(index));
    // Created once; a page hidden later keeps its window and what was typed into it.
    if (!p->exists()) {
        if (!p->createModeless())
            return false;
        // The page takes the corner of the page area but keeps its own size, so a smaller page is
        // not stretched.
        const grect place = gqtLayer::mapDialogRect(pageArea);
        const grect size = p->windowRect();
        p->moveWindow({place.left, place.top, place.left + size.width(), place.top + size.height()}, false);
        tabPageAfterItem(idTabs, *p);
    }
    // Set before the strip is told: if select reports the change through onChange, setActivePage
    // finds this page already active and stops there.
    active = index;
    if (tabs)
        tabs->select(index);
    p->showWindow(swShowNoActivate);
    p->OnSetActive();
    return true;
}

bool gpropertySheet::setActivePage(int32_t index)
{
    // Asking for the page already shown succeeds without leaving it; an index out of range fails.
    if (index < 0 || index >= pageCount() || index == active)
        return index == active;
    gpropertyPage* leaving = active >= 0 ? pages[static_cast<size_t>(active)] : nullptr;
    if (leaving && !leaving->OnKillActive())
        return false;
    if (leaving)
        leaving->showWindow(swHide);
    return showPage(index);
}

bool gpropertySheet::apply()
{
    // Only the active page is asked, as the others were asked when they were left. A refusal
    // applies nothing.
    if (active >= 0 && !pages[static_cast<size_t>(active)]->OnKillActive())
        return false;
    for (gpropertyPage* p : pages)
        if (p->exists()) {
            // Pages never opened have no window and nothing to apply. The flag is cleared
            // directly, leaving one refresh of the Apply button for after the loop.
            p->OnApply();
            p->modified = false;
        }
    pageModifiedChanged();
    return true;
}

void gpropertySheet::OnOK()
{
    // A refused apply leaves the sheet open on the page that refused.
    if (apply())
        endDialog(1);
}

void gpropertySheet::cancelToClose() { setItemText(2, gstr(closeText)); }

void gpropertySheet::pageModifiedChanged()
{
    // Looks at all the pages, since one returning to unmodified must not disable Apply while
    // another still has changes.
    const bool any = std::any_of(pages.begin(), pages.end(), [](const gpropertyPage* p) { return p->modified; });
    enableItem(idApply, any);
}

bool gpropertySheet::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (controlId == idApply && code == notifyClicked) {
        apply();
        return true;
    }
    return gdialog::OnControlNotify(controlId, code);
}

void gpropertySheet::OnDestroy()
{
    // The pages go before the sheet's window takes theirs with it.
    for (gpropertyPage* p : pages)
        if (p->exists())
            p->destroyWindow();
    // With these reset, a late onChange or stepPage finds no strip and no active page to act on.
    tabs = nullptr;
    active = -1;
}
