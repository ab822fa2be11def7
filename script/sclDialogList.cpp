/*
 * Keeps the lines of lists and menus, and lays out, shows, edits and transfers them. A deleted
 * line stays in the vector as a null text, so the numbers of the other lines do not shift; counts,
 * entries and selections all rest on this. Edits set a changed flag, which is used up by refilling
 * the control or by sending the lines to the peer. Lists and menus share this machinery and add
 * their own measures, controls and last wire fields. contentWidth must run before layOut, and
 * layOut before createControls, because widths and rectangle are kept in the item.
 */
#include "script/sclDialogList.h"

#include <algorithm>

#include "base/gbyteStream.h"
#include "script/sclError.h"
#include "definition/sclValue.h"

namespace {

// The answer of the line operations of a list (menu false) or a menu for a missing line.
int32_t noSuchLine(bool menu)
{
    return menu ? sclError::dialogMenuHasNoItemWithThatNumber : sclError::dialogListHasNoItemWithThatNumber;
}

int32_t editLinesOf(sclDialogLines& lines, bool menu, bool sorted, int32_t& index, const gstr* text)
{
    int32_t count = static_cast<int32_t>(lines.lines.size());
    // This comes before the cases are told apart, so an index past the end fails for deleting and
    // replacing alike. The index -1 passes even when there are no lines.
    if (index >= count)
        return noSuchLine(menu);
    // A null pointer and a null text both mean that no text is given. An empty text that is not
    // null is a real line.
    bool given = text && !text->isNull();
    if (!given && index < 0) {
        lines.lines.clear();
    } else if (!given) {
        if (!lines.exists(index))
            return noSuchLine(menu);
        // The successor is looked up before the line is cleared, because the sorted search has to
        // find the line itself among the present ones.
        int32_t next = lines.successor(index, sorted);
        lines.lines[static_cast<size_t>(index)].clear();
        index = next;
    } else if (index < 0) {
        if (count >= sclDialogLines::maximumCount)
            return noSuchLine(menu);
        lines.lines.push_back(*text);
        index = count;
    } else {
        // There is no test for a deleted line here: giving it a text brings it back under its old
        // number.
        lines.lines[static_cast<size_t>(index)] = *text;
    }
    // Reached only when an edit succeeded; the failing cases return earlier and leave the flag
    // alone.
    lines.changed = true;
    return sclDialogItem::lineDone;
}

int32_t selectedData(const gdialogForm& form, int32_t id)
{
    // A control's state holds the 1-based number of the selected line; a missing control counts as
    // no selection.
    const gdialogControl* control = form.find(id);
    return control ? control->state : 0;
}

}

// Lines.

int32_t sclDialogLines::count(bool onlyPresent) const
{
    if (!onlyPresent)
        return static_cast<int32_t>(lines.size());
    return static_cast<int32_t>(std::count_if(lines.begin(), lines.end(), [](const gstr& l) { return !l.isNull(); }));
}

int32_t sclDialogLines::successor(int32_t index, bool sorted) const
{
    int32_t n = static_cast<int32_t>(lines.size());
    if (!sorted) {
        for (int32_t i = index + 1; i < n; ++i)
            if (exists(i))
                return i;
        for (int32_t i = index - 1; i >= 0; --i)
            if (exists(i))
                return i;
        return -1;
    }
    // The neighbour is sought in the order of the sorted texts, but the answer is a line number.
    // For "pear", "apple", "fig" the order is 1, 2, 0: deleting 2 gives 0, and deleting 0, the
    // last one, gives 2.
    std::vector<int32_t> order;
    for (int32_t i = 0; i < n; ++i)
        if (exists(i))
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [this](int32_t a, int32_t b) {
        return lines[static_cast<size_t>(a)].collate(lines[static_cast<size_t>(b)]) < 0;
    });
    auto at = std::find(order.begin(), order.end(), index);
    // With a single line there is no neighbour, and the step back below would leave the vector.
    if (at == order.end() || order.size() == 1)
        return -1;
    return at + 1 != order.end() ? *(at + 1) : *(at - 1);
}

void sclDialogLines::fill(gdialogControl& control) const
{
    control.entries.clear();
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].isNull())
            control.entries.push_back(
                {std::string(lines[i].data, static_cast<size_t>(lines[i].length)), static_cast<int32_t>(i)});
}

int32_t sclDialogLines::widest(const sclDialogMeasure& measure) const
{
    int32_t widest = 0;
    for (const gstr& l : lines)
        if (!l.isNull())
            widest = std::max(widest, measure.textWidth(l, false));
    return widest;
}

void sclDialogLines::writeBlock(gbyteStream& stream) const
{
    // The count includes deleted lines, which travel as null texts, so both sides keep the same
    // numbering.
    stream.writeInt32(static_cast<int32_t>(lines.size()));
    for (const gstr& l : lines)
        l.writeTo(stream);
}

bool sclDialogLines::readBlock(gbyteStream& stream, bool noChangeAllowed)
{
    int32_t n = stream.readInt32();
    // -1 stands for unchanged lines and leaves the present ones as they are. Where it is not
    // allowed, it falls into the range check below and throws.
    if (n == -1 && noChangeAllowed)
        return false;
    // Checked before anything is kept: the count comes from the peer.
    if (n < 0 || n > maximumCount)
        throw fsocketError::badData;
    lines.clear();
    for (int32_t i = 0; i < n; ++i) {
        gstr text;
        text.readFrom(stream, gbadData::throws);
        lines.push_back(std::move(text));
    }
    return true;
}

void sclDialogLines::writeList(gbyteStream& stream) const
{
    // Older peers know no deleted lines: an empty one keeps the numbers of the others.
    for (const gstr& l : lines)
        (l.isNull() ? gstr("") : l).writeTo(stream);
    gstr().writeTo(stream);
}

void sclDialogLines::readList(gbyteStream& stream)
{
    lines.clear();
    for (;;) {
        gstr text;
        text.readFrom(stream, gbadData::throws);
        if (text.isNull())
            return;
        // Tested after the text is read, so that a list of exactly maximumCount lines can still be
        // followed by its closing null text.
        if (static_cast<int32_t>(lines.size()) >= maximumCount)
            throw fsocketError::badData;
        lines.push_back(std::move(text));
    }
}

// What lists and menus share.

int sclDialogLineItem::showValue(gdialogForm& form, const sclValue& value)
{
    // Deleted lines are counted too, because values name lines by their unshifted numbers. With
    // five lines, 5 suits even after a deletion and 6 answers 0.
    int32_t chosen = selectionOf(value, lines.count(false));
    gdialogControl* control = form.find(mainId());
    if (chosen < 0 || !control)
        return 0;
    // A deleted line has no entry: nothing is selected.
    control->state = chosen > 0 && lines.exists(chosen - 1) ? chosen : 0;
    return 1;
}

bool sclDialogLineItem::acceptsValue(const sclValue& value) const { return selectionOf(value, lines.count(false)) >= 0; }

int sclDialogLineItem::readValue(gdialogForm& form, sclValue& value)
{
    int32_t chosen = selectedData(form, mainId());
    // The selected line may have been deleted since the control was filled; the value is then 0,
    // as with no selection.
    value.setNumber(chosen > 0 && lines.exists(chosen - 1) ? chosen : 0);
    return 1;
}

int32_t sclDialogLineItem::countLines(bool menu, bool onlyPresent, int32_t& count) const
{
    // A list operation on a menu, or the reverse, goes to the base class, which answers the
    // fitting script error. getLine and editLines do the same.
    if (menu != isMenu())
        return sclDialogItem::countLines(menu, onlyPresent, count);
    count = lines.count(onlyPresent);
    return lineDone;
}

int32_t sclDialogLineItem::getLine(bool menu, int32_t index, gstr& text) const
{
    if (menu != isMenu())
        return sclDialogItem::getLine(menu, index, text);
    if (!lines.exists(index))
        return noSuchLine(menu);
    text = lines.lines[static_cast<size_t>(index)];
    return lineDone;
}

int32_t sclDialogLineItem::editLines(bool menu, int32_t& index, const gstr* text)
{
    return menu != isMenu() ? sclDialogItem::editLines(menu, index, text) : editLinesOf(lines, menu, sortsLines(), index, text);
}

void sclDialogLineItem::applyLineChanges(gdialogForm& form)
{
    if (!lines.changed)
        return;
    if (gdialogControl* control = form.find(mainId()))
        lines.fill(*control);
    // The flag is cleared even when the form has no such control. writeLineChanges uses the same
    // flag, so whichever of the two runs first takes the changes.
    lines.changed = false;
}

void sclDialogLineItem::writeLineChanges(gbyteStream& stream)
{
    // The type byte and a count are written even without changes, because readLineChanges expects
    // both for every line item. Clearing the flag afterwards makes the next call send -1.
    stream.writeByte(static_cast<uint8_t>(type()));
    if (lines.changed)
        lines.writeBlock(stream);
    else
        stream.writeInt32(-1);
    lines.changed = false;
}

void sclDialogLineItem::readLineChanges(gbyteStream& stream)
{
    if (stream.readByte() != type())
        throw fsocketError::badData;
    // The flag is set but not cleared here: changes already waiting for applyLineChanges must
    // survive a message that brings none.
    if (lines.readBlock(stream, true))
        lines.changed = true;
}

int sclDialogLineItem::addLine(const gstr& text)
{
    if (lines.count(false) >= sclDialogLines::maximumCount)
        return 0;
    // A null text would count as a deleted line, so it is stored as an empty one.
    lines.lines.push_back(text.isNull() ? gstr("") : text);
    return 1;
}

void sclDialogLineItem::createLineControl(sclDialogBuilder& builder, gdialogRole role, const grect& box)
{
    gdialogControl& control = builder.add(mainId(), role, box, gstr(""));
    lines.fill(control);
    // The control has just been filled with the current lines, so no earlier edit is left to
    // apply.
    lines.changed = false;
}

void sclDialogLineItem::writeHead(gbyteStream& stream) const
{
    stream.writeByte(static_cast<uint8_t>(type()));
    label.writeTo(stream);
    // From version 600 on the block keeps deleted lines; below that the list ends at a null text
    // and cannot. readHead has to make the same choice, or the fields that follow are read from
    // the wrong place.
    if (stream.version >= 600)
        lines.writeBlock(stream);
    else
        lines.writeList(stream);
}

void sclDialogLineItem::readHead(gbyteStream& stream)
{
    label.readFrom(stream, gbadData::throws);
    if (stream.version >= 600)
        lines.readBlock(stream, false);
    else
        lines.readList(stream);
}

// List.

int32_t sclDialogList::shownRows() const { return rows > 0 ? rows : std::min(lines.count(false), maximumAutomaticRows); }

int32_t sclDialogList::contentWidth(const sclDialogMeasure& measure, int32_t, int32_t)
{
    int32_t x = measure.units.x;
    int32_t need = 0;
    if (width > 0) {
        // A given width counts characters and is raised to at least 20. With units.x 6 and a width
        // of 10, the box takes 120 pixels plus the scroll bar and 8. layOut uses ownWidth instead
        // of the content width when it is set.
        ownWidth = std::max(width * x, 20 * x) + measure.units.scrollBar + 8;
        need = ownWidth;
    } else {
        ownWidth = 0;
        need = std::max(lines.widest(measure), 20 * x) + measure.units.scrollBar + 8;
    }
    // A list's label stands above the box with or without a carriage return, so it widens the need
    // but takes no column.
    if (!label.isEmpty())
        need = std::max(need, measure.textWidth(labelText(label), true));
    return need;
}

int32_t sclDialogList::layOut(const sclDialogMeasure& measure, int32_t top, int32_t width)
{
    // With units.y 16, five rows take 84 pixels, and a label adds 22. createControls moves the box
    // down by the same vertical(11).
    int32_t height = shownRows() * measure.units.y + 4 + (label.isEmpty() ? 0 : measure.vertical(11));
    rect = {0, top, ownWidth > 0 ? ownWidth : width, top + height};
    return rect.bottom;
}

void sclDialogList::createControls(sclDialogBuilder& builder)
{
    grect box = rect;
    if (!label.isEmpty()) {
        int32_t labelHeight = builder.measure.vertical(11);
        builder.add(labelId, gdialogRole::listLabel, {rect.left, rect.top, rect.right, rect.top + labelHeight}, labelText(label));
        box.top += labelHeight;
    }
    // The style is added to the role, so the list box roles must follow the values of its flags;
    // readFrom refuses a style above the two flags together.
    createLineControl(builder, static_cast<gdialogRole>(static_cast<int32_t>(gdialogRole::listBox) + style), box);
}

void sclDialogList::writeTo(gbyteStream& stream) const
{
    writeHead(stream);
    stream.writeByte(static_cast<uint8_t>(style));
    stream.writeInt32(rows);
    if (stream.version >= 600)
        stream.writeInt32(width);
}

void sclDialogList::readFrom(gbyteStream& stream)
{
    readHead(stream);
    style = stream.readByte();
    if (style > (sorted | optional))
        throw fsocketError::badData;
    rows = stream.readInt32();
    // Below version 600 no width is sent, and 0 selects the automatic width. The test must match
    // the one in writeTo.
    width = stream.version >= 600 ? stream.readInt32() : 0;
    if (rows < 0 || width < 0)
        throw fsocketError::badData;
}

// Menu.

int32_t sclDialogMenu::labelWidth(const sclDialogMeasure& measure) const { return leftLabelWidth(measure, label); }

int32_t sclDialogMenu::contentWidth(const sclDialogMeasure& measure, int32_t widestLabel, int32_t widestUnits)
{
    int32_t x = measure.units.x;
    bool left = isLeftLabel(label);
    labelColumn = left ? widestLabel : 0;
    unitsColumn = widestUnits;
    // With units.x 8 and a widest line of 50 pixels, the minimum of 20 characters applies: 160 + 8
    // = 168. Adding 20 for horizontal(10), 30 for units and 60 for the label column gives a need
    // of 278.
    int32_t box = (width > 0 ? std::max(width * x, 20 * x) : std::max(lines.widest(measure), 20 * x)) + 8;
    int32_t need = widestUnits + measure.horizontal(10) + box + labelColumn;
    // A fixed width keeps the whole row, label column and units included, since layOut takes
    // ownWidth as the width of the rectangle.
    ownWidth = width > 0 ? need : 0;
    if (isAboveLabel(label))
        need = std::max(need, measure.textWidth(labelText(label), true));
    return need;
}

int32_t sclDialogMenu::layOut(const sclDialogMeasure& measure, int32_t top, int32_t width)
{
    rect = {0, top, ownWidth > 0 ? ownWidth : width, top + fieldRowHeight(measure, label)};
    return rect.bottom;
}

void sclDialogMenu::createControls(sclDialogBuilder& builder)
{
    // The label ends at its gap; the dropped list shows about 20 entries.
    grect box = placeLabel(builder, gdialogRole::comboLabel, label, labelColumn, builder.measure.horizontal(5), rect);
    // Only the copy in box grows. The item's rectangle keeps the height of one row, so the room
    // for the dropped list does not push later items down.
    box.bottom += builder.measure.units.y * 20 + 5;
    createLineControl(builder, optional ? gdialogRole::optionalComboBox : gdialogRole::comboBox, box);
}

void sclDialogMenu::writeTo(gbyteStream& stream) const
{
    writeHead(stream);
    stream.writeByte(optional ? 1 : 0);
    if (stream.version >= 600)
        stream.writeInt32(width);
}

void sclDialogMenu::readFrom(gbyteStream& stream)
{
    readHead(stream);
    // Any byte other than 0 becomes 1. The order here, head, optional and then width, is that of
    // writeTo.
    optional = stream.readByte() ? 1 : 0;
    width = stream.version >= 600 ? stream.readInt32() : 0;
    if (width < 0)
        throw fsocketError::badData;
}
