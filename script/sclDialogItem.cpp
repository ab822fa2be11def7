/*
 * Measures, places and fills the items of a script's dialog, and carries them over a byte stream.
 * After prepareTexts has rewritten the access keys, the widest label and units widths go into
 * contentWidth, which keeps the columns; layOut then sets the rectangle, and createControls turns
 * both into controls of the form. The order matters because these steps read what the earlier ones
 * stored in the item. showValue and readValue find the controls again by ids computed from mainId,
 * so number has to be set before createControls. The base class answers line operations with
 * script errors, and lists and menus override them.
 */
#include "script/sclDialogItem.h"

#include <algorithm>
#include <cmath>

#include "base/gbyteStream.h"
#include "base/gnumFormat.h"
#include "base/gstrBytes.h"
#include "platform/locale.h"
#include "platform/messagebox.h"
#include "script/sclDialogList.h"
#include "script/sclError.h"
#include "definition/sclValue.h"

namespace {
constexpr int numberExpectedText = 59056; // "Veuillez enter un nombre."

// A text of the wire form, read in the throwing mode.
gstr readText(gbyteStream& stream)
{
    gstr text;
    text.readFrom(stream, gbadData::throws);
    return text;
}
}

// Measures.

sclDialogMeasure::sclDialogMeasure() : sclDialogMeasure(dialogPresenter::current()) {}

sclDialogMeasure::sclDialogMeasure(dialogPresenter* presenter) : presenter(presenter)
{
    if (presenter)
        units = presenter->metrics();
}

int32_t sclDialogMeasure::textWidth(const gstr& text, bool prefix) const
{
    return presenter ? presenter->textWidth(bytesOf(text), prefix) : 0;
}

gsize sclDialogMeasure::wrappedText(const gstr& text, int32_t width) const
{
    return presenter ? presenter->wrappedTextSize(bytesOf(text), width) : gsize{};
}

gstr convertMnemonics(const gstr& text)
{
    // A null text comes back null, not empty. The conversion must not be repeated: "O_K" gives
    // "&OK", and a second pass would give "&&OK", so prepareTexts may run only once on an item's
    // texts.
    if (text.isNull())
        return text;
    gstr out("");
    for (int32_t i = 0; i < text.length; ++i) {
        char c = text.data[i];
        if (c == '&') {
            out.append("&&", 2);
        } else if (c == '_' && out.length > 0) {
            // The key is already in out when its '_' arrives, so it is taken off and put back
            // behind a '&'. For "O_K", out goes from "O" to "&O" and then takes the K. A '_' at
            // the very start has no character before it and stays as text.
            char key = out.data[out.length - 1];
            out.setLength(out.length - 1);
            out.appendCharacter('&');
            out.appendCharacter(key);
        } else {
            out.appendCharacter(c);
        }
    }
    return out;
}

gdialogControl& sclDialogBuilder::add(int32_t id, gdialogRole role, const grect& itemRect, const gstr& text)
{
    gdialogControl control;
    control.id = id;
    control.role = role;
    // Callers pass rectangles relative to the item origin, and the shift into the form happens
    // here. With origin (10, 5), an item corner at (0, 20) lands at (10, 25).
    control.rect = {itemRect.left + origin.x, itemRect.top + origin.y, itemRect.right + origin.x, itemRect.bottom + origin.y};
    control.text = bytesOf(text);
    form.controls.push_back(std::move(control));
    return form.controls.back();
}

// The family.

std::unique_ptr<sclDialogItem> sclDialogItem::create(int32_t type)
{
    // The codes are those that writeTo puts first in the wire form. A new item type needs a case
    // here as well, or its wire form cannot be turned back into an item.
    switch (type) {
    case textType: return std::make_unique<sclDialogText>();
    case lineType: return std::make_unique<sclDialogLine>();
    case editType: return std::make_unique<sclDialogEdit>();
    case checkBoxType: return std::make_unique<sclDialogCheckBox>();
    case radioGroupType: return std::make_unique<sclDialogRadioGroup>();
    case listType: return std::make_unique<sclDialogList>();
    case menuType: return std::make_unique<sclDialogMenu>();
    default: return nullptr;
    }
}

int32_t sclDialogItem::countLines(bool menu, bool, int32_t&) const
{
    // The error follows the operation the script asked for, not the type of this item: a menu
    // operation on a check box answers that it is not a menu.
    return menu ? sclError::dialogObjectIsNotAMenu : sclError::dialogObjectIsNotAList;
}

int32_t sclDialogItem::getLine(bool menu, int32_t, gstr&) const
{
    return menu ? sclError::dialogObjectIsNotAMenu : sclError::dialogObjectIsNotAList;
}

int32_t sclDialogItem::editLines(bool menu, int32_t&, const gstr*)
{
    return menu ? sclError::dialogObjectIsNotAMenu : sclError::dialogObjectIsNotAList;
}

gstr sclDialogItem::labelText(const gstr& label)
{
    if (!isAboveLabel(label))
        return label;
    // The length is at least 1 here, because isAboveLabel refuses an empty label.
    return gstr(label.data, label.length - 1);
}

int32_t sclDialogItem::leftLabelWidth(const sclDialogMeasure& measure, const gstr& label)
{
    // Labels above the field and empty labels answer 0, so they do not widen the label column that
    // the items share. The gap is truncated to pixels: with units.x 6 it is 6 * 5 / 4 = 7.
    return isLeftLabel(label) ? measure.textWidth(label, true) + measure.horizontal(5) : 0;
}

int32_t sclDialogItem::fieldRowHeight(const sclDialogMeasure& measure, const gstr& label)
{
    // With units.y 16 a row is 28 pixels high, and a label above adds 22. placeLabel moves the
    // field down by the same vertical(11), so the two must change together.
    return measure.vertical(14) + (isAboveLabel(label) ? measure.vertical(11) : 0);
}

grect sclDialogItem::placeLabel(sclDialogBuilder& builder, gdialogRole role, const gstr& label, int32_t labelColumn, int32_t gap,
                                grect field) const
{
    // The field comes in as a copy, so rect itself stays whole for the caller. A label above takes
    // the full width and pushes the field's top down; a left one takes the column up to gap pixels
    // before the field. Without a label no control is added and the field comes back unchanged.
    const sclDialogMeasure& m = builder.measure;
    if (isAboveLabel(label)) {
        builder.add(labelId, role, {rect.left, rect.top, rect.right, rect.top + m.vertical(11)}, labelText(label));
        field.top += m.vertical(11);
    } else if (isLeftLabel(label)) {
        builder.add(labelId, role, {rect.left, rect.top + m.vertical(2), rect.left + labelColumn - gap, rect.bottom}, label);
        field.left += labelColumn;
    }
    return field;
}

// An unsigned whole number of a value that fits 0 .. limit, else -1.
int32_t sclDialogItem::selectionOf(const sclValue& value, int32_t limit)
{
    uint32_t n = 0;
    // The comparison is unsigned, so limit must not be negative. 0 passes as no choice: with limit
    // 3, the values 0 to 3 come back as they are and 4 gives -1.
    if (!value.getUnsigned(n) || n > static_cast<uint32_t>(limit))
        return -1;
    return static_cast<int32_t>(n);
}

// Text.

int32_t sclDialogText::contentWidth(const sclDialogMeasure& measure, int32_t, int32_t)
{
    // The wish is measured by wrapping at 150 horizontal units, so a long text does not stretch
    // the dialog to one line; a short one asks only for its own width.
    return measure.wrappedText(text, measure.horizontal(150)).cx;
}

int32_t sclDialogText::layOut(const sclDialogMeasure& measure, int32_t top, int32_t width)
{
    // Wrapped again because the final content width may differ from the width wished for, which
    // changes the number of lines and so the height.
    gsize size = measure.wrappedText(text, width);
    rect = {0, top, size.cx, top + size.cy};
    return rect.bottom;
}

void sclDialogText::createControls(sclDialogBuilder& builder) { builder.add(labelId, gdialogRole::label, rect, text); }

void sclDialogText::writeTo(gbyteStream& stream) const
{
    stream.writeByte(textType);
    text.writeTo(stream);
}

void sclDialogText::readFrom(gbyteStream& stream) { text = readText(stream); }

// Line.

int32_t sclDialogLine::layOut(const sclDialogMeasure&, int32_t top, int32_t width)
{
    rect = {0, top, width, top + 2};
    return rect.bottom;
}

void sclDialogLine::createControls(sclDialogBuilder& builder) { builder.add(labelId, gdialogRole::separator, rect, gstr("")); }

void sclDialogLine::writeTo(gbyteStream& stream) const { stream.writeByte(lineType); }

// Edit.

void sclDialogEdit::prepareTexts() { label = convertMnemonics(label); }

int32_t sclDialogEdit::labelWidth(const sclDialogMeasure& measure) const { return leftLabelWidth(measure, label); }

int32_t sclDialogEdit::unitsWidth(const sclDialogMeasure& measure) const
{
    // An edit of fixed width with a left label keeps its units right behind the field. It answers
    // 0 so that its units do not widen the column shared by the other items; contentWidth makes
    // the same distinction.
    if (units.isEmpty() || (isLeftLabel(label) && width > 0))
        return 0;
    return measure.textWidth(units, false) + measure.horizontal(5);
}

int32_t sclDialogEdit::contentWidth(const sclDialogMeasure& measure, int32_t widestLabel, int32_t widestUnits)
{
    bool left = isLeftLabel(label);
    bool above = isAboveLabel(label);
    // The opposite of the test in unitsWidth: edits that counted towards the shared column take
    // its widest width, the others reserve only their own units and the gap of 3 units used in
    // createControls.
    if (!left || width == 0)
        unitsColumn = widestUnits;
    else
        unitsColumn = units.isEmpty() ? 0 : measure.textWidth(units, false) + measure.horizontal(3);
    int32_t x = measure.units.x;
    // Width counts characters, and 8 pixels are added around them. With units.x 6, a width of 10
    // gives 68 pixels; without a width, numbers get 15 characters (98 pixels) and texts 40 (248
    // pixels).
    int32_t edit = width > 0 ? width * x + 8 : isNumeric() ? x * 15 + 8 : x * 40 + 8;
    labelColumn = left ? widestLabel : 0;
    if (above) {
        // The edit spans the item: a given width is not kept.
        editWidth = 0;
        return std::max(edit + unitsColumn, measure.textWidth(labelText(label), true));
    }
    editWidth = width > 0 ? edit : 0;
    return edit + unitsColumn + labelColumn;
}

int32_t sclDialogEdit::layOut(const sclDialogMeasure& measure, int32_t top, int32_t width)
{
    // The parameter width is the content width in pixels and hides the member of the same name,
    // which counts characters.
    rect = {0, top, width, top + fieldRowHeight(measure, label)};
    return rect.bottom;
}

void sclDialogEdit::createControls(sclDialogBuilder& builder)
{
    const sclDialogMeasure& m = builder.measure;
    grect field = placeLabel(builder, gdialogRole::fieldLabel, label, labelColumn, 0, rect);
    // The units column is taken off the right end first; a fixed editWidth then replaces that end,
    // measured from the left after the label has narrowed the field.
    field.right -= unitsColumn;
    if (editWidth > 0)
        field.right = field.left + editWidth;
    // The role is computed, so the field roles from realField on must stand in the same order as
    // kind_t.
    gdialogControl& edit =
        builder.add(mainId(), static_cast<gdialogRole>(static_cast<int32_t>(gdialogRole::realField) + kind), field, gstr(""));
    if (kind == integerEdit) {
        auto limit = [](double v) {
            // A limit that is no number gives no range rather than an undefined conversion.
            if (std::isnan(v))
                return 0;
            // Rounds halves upwards and clamps before the conversion, so that a huge or infinite
            // limit still fits the integer: 2.5 gives 3, -2.5 gives -2 and 40000 gives 32767.
            double r = std::floor(v + 0.5);
            return static_cast<int32_t>(std::clamp(r, -32767.0, 32767.0));
        };
        edit.low = limit(minimum);
        edit.high = limit(maximum);
        int32_t low = edit.low;
        int32_t high = edit.high;
        // Adding a control may move the others: edit is not used past here.
        gdialogControl& arrows = builder.add(mainId() + 4, gdialogRole::upDown, field, gstr(""));
        arrows.low = low;
        arrows.high = high;
    }
    if (!units.isEmpty())
        builder.add(labelId, gdialogRole::fieldUnits,
                    {field.right + m.horizontal(3), rect.top + m.vertical(2), rect.right, rect.bottom}, units);
}

int sclDialogEdit::showValue(gdialogForm& form, const sclValue& value)
{
    gdialogControl* control = form.find(mainId());
    // The kind is checked before value.number or value.text is read. A missing control and an
    // unsuitable value both answer 0 and leave the form as it was.
    if (!control || !acceptsValue(value))
        return 0;
    if (isNumeric()) {
        double x = value.number;
        if (kind == integerEdit)
            x = std::floor(x + 0.5);
        gstr text("");
        gnumFormat(10, 0, nullptr).appendToStringExp(text, x);
        control->value = bytesOf(text);
    } else {
        control->value = bytesOf(value.text);
    }
    return 1;
}

bool sclDialogEdit::acceptsValue(const sclValue& value) const
{
    return value.kindOf() == (isNumeric() ? sclValue::numberKind : sclValue::stringKind);
}

int sclDialogEdit::readValue(gdialogForm& form, sclValue& value)
{
    gdialogControl* control = form.find(mainId());
    if (!control)
        return 0;
    if (!isNumeric()) {
        value.setString(control->value.data(), static_cast<int32_t>(control->value.size()));
        return 1;
    }
    double x = 0;
    // A text that is no number leaves value untouched. The user is told first, then the form's
    // focus goes to this edit, and the 0 tells the caller that there is no value.
    if (!readUserNumber(control->value.c_str(), x)) {
        gstr message = gstr::loaded(numberExpectedText);
        showMessage(message.c_str(), messageStyle::ok);
        form.focusId = mainId();
        return 0;
    }
    value.setNumber(x);
    return 1;
}

void sclDialogEdit::writeTo(gbyteStream& stream) const
{
    // The fields after the type byte must keep the order in which readFrom takes them, since
    // nothing in the stream marks where one ends.
    stream.writeByte(editType);
    label.writeTo(stream);
    units.writeTo(stream);
    stream.writeByte(static_cast<uint8_t>(kind));
    stream.writeDouble(minimum);
    stream.writeDouble(maximum);
    stream.writeInt32(width);
}

void sclDialogEdit::readFrom(gbyteStream& stream)
{
    label = readText(stream);
    units = readText(stream);
    kind = stream.readByte();
    // Refused here because createControls adds kind to a role, and a larger number would give one
    // outside the edit roles. After a throw the item is only partly filled.
    if (kind > optionalStringEdit)
        throw fsocketError::badData;
    minimum = stream.readDouble();
    maximum = stream.readDouble();
    width = stream.readInt32();
    if (width < 0)
        throw fsocketError::badData;
}

// Check box.

int32_t sclDialogCheckBox::contentWidth(const sclDialogMeasure& measure, int32_t, int32_t)
{
    return measure.textWidth(text, true) + 20;
}

int32_t sclDialogCheckBox::layOut(const sclDialogMeasure& measure, int32_t top, int32_t width)
{
    rect = {0, top, width, top + measure.vertical(10)};
    return rect.bottom;
}

void sclDialogCheckBox::createControls(sclDialogBuilder& builder) { builder.add(mainId(), gdialogRole::checkBox, rect, text); }

int sclDialogCheckBox::showValue(gdialogForm& form, const sclValue& value)
{
    gdialogControl* control = form.find(mainId());
    if (!control || !acceptsValue(value))
        return 0;
    control->state = value.truth ? 1 : 0;
    return 1;
}

bool sclDialogCheckBox::acceptsValue(const sclValue& value) const { return value.kindOf() == sclValue::booleanKind; }

int sclDialogCheckBox::readValue(gdialogForm& form, sclValue& value)
{
    gdialogControl* control = form.find(mainId());
    if (!control)
        return 0;
    value.setBoolean(control->state ? 1 : 0);
    return 1;
}

void sclDialogCheckBox::writeTo(gbyteStream& stream) const
{
    stream.writeByte(checkBoxType);
    text.writeTo(stream);
}

void sclDialogCheckBox::readFrom(gbyteStream& stream) { text = readText(stream); }

// Radio group.

void sclDialogRadioGroup::prepareTexts()
{
    for (gstr& b : buttons)
        b = convertMnemonics(b);
}

int32_t sclDialogRadioGroup::contentWidth(const sclDialogMeasure& measure, int32_t, int32_t)
{
    // The amount added below equals vertical(7), the indent that createControls gives the buttons,
    // plus 20 pixels. With units.y 16 that makes 14 + 20 beside the widest text.
    int32_t widest = 0;
    for (const gstr& b : buttons)
        widest = std::max(widest, measure.textWidth(b, true));
    // Y, not X: the room of the round button beside the text.
    return widest + measure.units.y * 7 / 8 + 20;
}

int32_t sclDialogRadioGroup::layOut(const sclDialogMeasure& measure, int32_t top, int32_t width)
{
    int32_t n = static_cast<int32_t>(buttons.size());
    // Each step is truncated by itself, just as createControls advances, so the height ends at the
    // last button. With units.y 16, three buttons take 3 * 18 + 2 * 4 = 62 pixels. The test for n
    // keeps an empty group from a negative height.
    int32_t height = n > 0 ? n * measure.vertical(9) + (n - 1) * measure.vertical(2) : 0;
    rect = {0, top, width, top + height};
    return rect.bottom;
}

int sclDialogRadioGroup::addRadioButton(const gstr& text)
{
    // The id of a 256th button would be the mainId of the next item.
    if (static_cast<int32_t>(buttons.size()) >= maximumButtons)
        return 0;
    buttons.push_back(text);
    return 1;
}

void sclDialogRadioGroup::createControls(sclDialogBuilder& builder)
{
    const sclDialogMeasure& m = builder.measure;
    gdialogRole role = optional ? gdialogRole::optionalRadioButton : gdialogRole::radioButton;
    int32_t y = rect.top;
    for (size_t i = 0; i < buttons.size(); ++i) {
        int32_t left = rect.left + m.vertical(7);
        // The id is mainId plus the 1-based choice, which lets showValue and readValue go from
        // value to control directly: in item 2 the first button is 513. No control gets mainId
        // itself.
        builder.add(mainId() + static_cast<int32_t>(i) + 1, role, {left, y, left + (rect.right - rect.left), y + m.vertical(9)},
                    buttons[i]);
        y += m.vertical(9) + m.vertical(2);
    }
}

int sclDialogRadioGroup::showValue(gdialogForm& form, const sclValue& value)
{
    int32_t chosen = selectionOf(value, static_cast<int32_t>(buttons.size()));
    if (chosen < 0)
        return 0;
    // Every button is set, not just the chosen one, so an earlier choice goes away. The choice 0
    // clears them all, whether or not the group is optional.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (gdialogControl* c = form.find(mainId() + static_cast<int32_t>(i) + 1))
            c->state = static_cast<int32_t>(i) + 1 == chosen ? 1 : 0;
    return 1;
}

bool sclDialogRadioGroup::acceptsValue(const sclValue& value) const
{
    return selectionOf(value, static_cast<int32_t>(buttons.size())) >= 0;
}

int sclDialogRadioGroup::readValue(gdialogForm& form, sclValue& value)
{
    int32_t chosen = 0;
    // If several buttons are set, the last one counts; if none is, the value becomes 0 and the
    // answer is still 1.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (const gdialogControl* c = form.find(mainId() + static_cast<int32_t>(i) + 1); c && c->state)
            chosen = static_cast<int32_t>(i) + 1;
    value.setNumber(chosen);
    return 1;
}

void sclDialogRadioGroup::writeTo(gbyteStream& stream) const
{
    stream.writeByte(radioGroupType);
    // A null text ends the list in the wire form, so a null button is written as an empty one;
    // otherwise the reader would stop there and take the next text for the optional byte.
    for (const gstr& b : buttons)
        (b.isNull() ? gstr("") : b).writeTo(stream);
    gstr().writeTo(stream);
    stream.writeByte(optional ? 1 : 0);
}

void sclDialogRadioGroup::readFrom(gbyteStream& stream)
{
    buttons.clear();
    for (;;) {
        gstr text = readText(stream);
        if (text.isNull())
            break;
        if (!addRadioButton(text))
            throw fsocketError::badData;
    }
    optional = stream.readByte() ? 1 : 0;
}
