/*
 * Builds the menu for one point of a screen and opens it on request. The fixed popup items go in
 * first; the screen then lists the registers under the point, and each register's bits decide
 * which items its group gets. An added command is the first id of a range plus the register's
 * index in screen.capabilities, so the handlers find the register through that same list. The
 * caller must keep the returned menu while it is open.
 */
#include "ui/windows/screenContextMenu.h"

#include <algorithm>
#include <string>

#include "ui/qt/window.h"
#include "platform/textcodec.h"
#include "registers/gregister.h"
#include "resources/menus.h"
#include "screens/gscreen.h"
#include "ui/windows/screenDoc.h"

namespace {
// The template's text (Windows-1252) with the name in place of its "%s"; built by pieces, so
// no length of name can overrun anything.
gstr itemText(const gmenuTemplate& templates, uint32_t command, const std::string& name)
{
    std::string text;
    // The search does not stop at a match, so the last item with this command gives the text. With
    // no match the text stays empty, and only the first "%s" is replaced.
    for (const gmenuTemplate& item : templates.items)
        if (item.command == command)
            text = utf8ToCp1252(item.text);
    std::string::size_type at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    return gstr(text.c_str(), static_cast<int32_t>(text.size()));
}

// Every "&" doubled, so that the menu shows it rather than underlining the next letter.
std::string escapeAmpersands(const gstr& name)
{
    std::string out;
    for (const char* c = name.c_str(); *c; ++c) {
        out += *c;
        if (*c == '&')
            out += '&';
    }
    return out;
}
}

std::unique_ptr<gmenu> buildScreenContextMenu(size_t popupIndex, gwindow* target, gscreen& screen, gpoint view)
{
    const gmenuTemplate* resource = findMenuTemplate(idrScreenContextMenu);
    auto menu = std::make_unique<gmenu>(target);
    if (!resource || popupIndex >= resource->items.size())
        return menu;
    menu->appendItems(resource->items[popupIndex].items);
    const gmenuTemplate& templates = resource->items[screenMenuTemplatesPopup];

    // The view point is shifted by the screen's own corner: with bounds starting at (100, 50),
    // view point (5, 5) asks for (105, 55).
    screen.collectCapabilitiesAt(view.x + screen.bounds.x1, view.y + screen.bounds.y1);
    // Ids are a range's first plus the slot, so a slot past registerSlotCount would fall outside
    // its range.
    const size_t n = std::min<size_t>(screen.capabilities.size(), registerSlotCount);
    // Counts down on an unsigned index: three registers give slots 2, 1, 0, and an empty list
    // gives no pass.
    for (size_t i = n; i-- > 0;) {
        gregister& reg = *screen.capabilities[i].first;
        const int32_t bits = screen.capabilities[i].second;
        const uint32_t slot = static_cast<uint32_t>(i);
        menu->appendSeparator();
        const std::string name = escapeAmpersands(reg.getDisplayName());
        if (bits & 8) {
            const uint32_t base = reg.operatorMasked ? idUnmaskFirst : idMaskFirst;
            menu->appendItem(base + slot, itemText(templates, base, name));
        }
        if (bits & 1)
            menu->appendItem(idCalibrateFirst + slot, itemText(templates, idCalibrateFirst, name));
        if (bits & 2)
            menu->appendItem(idSetLimitsFirst + slot, itemText(templates, idSetLimitsFirst, name));
        if (bits & 4)
            menu->appendItem(idSetDelayFirst + slot, itemText(templates, idSetDelayFirst, name));
        if (bits & 0x10)
            menu->appendItem(idConfigureFirst + slot, itemText(templates, idConfigureFirst, escapeAmpersands(reg.getTitle())));
    }
    return menu;
}

std::unique_ptr<gmenu> showScreenContextMenu(size_t popupIndex, gwindow* target, gpoint desktop, gscreen& screen, gpoint view)
{
    std::unique_ptr<gmenu> menu = buildScreenContextMenu(popupIndex, target, screen, view);
    // Not modal: the menu runs its command through the target when an item is chosen.
    menu->popup(desktop);
    return menu;
}
