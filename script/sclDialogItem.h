#pragma once
// The items of a dialog that a script builds at run time: a text, a line, an edit, a check box,
// a radio group, a list and a drop-down menu. Each lays itself out in dialog units, makes its
// controls in the form that the window shows, puts a script value into them and reads it back,
// and travels on the computer link in a wire form of its own (the type code first).
//
// Layout: the dialog asks every item for its texts' widths, then for the width it needs given
// the widest left label L and the widest units text U, then places it at a top y in the content
// width W; the item keeps its rectangle (relative to the item origin) for its controls.
//
// Values: showValue puts a value into the item's controls in the form (0 when the value does not
// suit), acceptsValue says whether a value would suit, readValue reads the controls back (0 when
// they hold nothing valid: a number edit then tells the user and takes the focus).
#include <cstdint>
#include <memory>
#include <vector>

#include "base/gstr.h"
#include "platform/dialogpresenter.h"

class gbyteStream;
class sclValue;

// The measures of one layout: the units and the presenter's text widths. Without a presenter
// the units are 0 and texts take no room (nothing can be shown then).
class sclDialogMeasure {
public:
    sclDialogMeasure();
    explicit sclDialogMeasure(dialogPresenter* presenter);

    // n horizontal units and n vertical units in pixels: the product first, then truncation.
    int32_t horizontal(int32_t n) const { return units.x * n / 4; }
    int32_t vertical(int32_t n) const { return units.y * n / 8; }
    int32_t textWidth(const gstr& text, bool prefix) const;
    gsize wrappedText(const gstr& text, int32_t width) const;

    gdialogMetrics units;

private:
    dialogPresenter* presenter = nullptr;
};

// Rewrites an item text for the controls: every '&' doubled, and a character followed by '_'
// becomes its access key ("O_K" gives "&OK").
gstr convertMnemonics(const gstr& text);

// Where the controls go: the form and the item origin.
struct sclDialogBuilder {
    gdialogForm& form;
    const sclDialogMeasure& measure;
    gpoint origin;
    // The control placed at the item rectangle; the reference holds until the next add.
    gdialogControl& add(int32_t id, gdialogRole role, const grect& itemRect, const gstr& text);
};

class sclDialogItem {
public:
    // The type codes, the first byte of the wire form.
    enum type_t : int32_t {
        textType = 1,
        lineType = 2,
        editType = 3,
        checkBoxType = 4,
        radioGroupType = 5,
        listType = 6,
        menuType = 7
    };
    // The answer of the line operations when they succeed; any other answer is the number of
    // the script error to raise.
    static constexpr int32_t lineDone = 147;
    // The id of every label control.
    static constexpr int32_t labelId = 65535;

    virtual ~sclDialogItem() = default;

    // A new item of the type with null texts and no lines, for readFrom; null for another code.
    static std::unique_ptr<sclDialogItem> create(int32_t type);

    virtual int32_t type() const = 0;
    virtual void prepareTexts() {}
    virtual int32_t labelWidth(const sclDialogMeasure&) const { return 0; }
    virtual int32_t unitsWidth(const sclDialogMeasure&) const { return 0; }
    virtual int32_t contentWidth(const sclDialogMeasure& measure, int32_t widestLabel, int32_t widestUnits) = 0;
    // Sets the rectangle from the top y in the content width; answers its bottom.
    virtual int32_t layOut(const sclDialogMeasure& measure, int32_t top, int32_t width) = 0;
    // Each answers 1 when it took the text.
    virtual int addRadioButton(const gstr& text)
    {
        (void)text;
        return 0;
    }
    virtual int addListLine(const gstr& text)
    {
        (void)text;
        return 0;
    }
    virtual int addMenuLine(const gstr& text)
    {
        (void)text;
        return 0;
    }
    virtual void createControls(sclDialogBuilder& builder) = 0;
    virtual int showValue(gdialogForm& form, const sclValue& value)
    {
        (void)form;
        (void)value;
        return 0;
    }
    virtual bool acceptsValue(const sclValue& value) const
    {
        (void)value;
        return false;
    }
    virtual int readValue(gdialogForm& form, sclValue& value)
    {
        (void)form;
        (void)value;
        return 0;
    }
    // The wire form, type byte first; readFrom reads what follows the type byte.
    virtual void writeTo(gbyteStream& stream) const = 0;
    virtual void readFrom(gbyteStream& stream) = 0;
    virtual bool hasValue() const { return true; }

    // Line operations of lists and menus (menu: 1 for a menu operation, 0 for a list one):
    // lineDone, or the script error to raise.
    virtual int32_t countLines(bool menu, bool onlyPresent, int32_t& count) const;
    virtual int32_t getLine(bool menu, int32_t index, gstr& text) const;
    // Index -1 with a null text clears every line; an index with a null text deletes that line
    // and leaves in index the line to select next (-1 none); a text with index -1 appends it
    // (index then names it); a text with an index replaces that line.
    virtual int32_t editLines(bool menu, int32_t& index, const gstr* text);
    virtual void applyLineChanges(gdialogForm& form) { (void)form; }
    virtual void writeLineChanges(gbyteStream& stream) { (void)stream; }
    virtual void readLineChanges(gbyteStream& stream) { (void)stream; }

    int32_t mainId() const { return number * 256; }

    int32_t number = -1; // given when the dialog takes it
    grect rect{2147483647, 2147483647, 2147483647, 2147483647};

protected:
    // A label whose last character is a carriage return stands above its control.
    static bool isAboveLabel(const gstr& label) { return label.length > 0 && label.at(label.length - 1) == '\r'; }
    static bool isLeftLabel(const gstr& label) { return label.length > 0 && !isAboveLabel(label); }
    // The label without its carriage return.
    static gstr labelText(const gstr& label);
    // The items with a label beside or above one field (edits, menus): the room of a left
    // label with its gap, the height of the row, and the label placed in the item rectangle;
    // placeLabel answers the field's rectangle, narrowed by the label. A left label ends gap
    // pixels before labelColumn.
    static int32_t leftLabelWidth(const sclDialogMeasure& measure, const gstr& label);
    static int32_t fieldRowHeight(const sclDialogMeasure& measure, const gstr& label);
    grect placeLabel(sclDialogBuilder& builder, gdialogRole role, const gstr& label, int32_t labelColumn, int32_t gap,
                     grect field) const;
    // The 1-based choice a value names among limit choices (0 none), -1 when it names none.
    static int32_t selectionOf(const sclValue& value, int32_t limit);
};

class sclDialogText : public sclDialogItem {
public:
    sclDialogText() = default;
    explicit sclDialogText(const gstr& text) : text(text) {}
    int32_t type() const override { return textType; }
    int32_t contentWidth(const sclDialogMeasure& measure, int32_t, int32_t) override;
    int32_t layOut(const sclDialogMeasure& measure, int32_t top, int32_t width) override;
    void createControls(sclDialogBuilder& builder) override;
    void writeTo(gbyteStream& stream) const override;
    void readFrom(gbyteStream& stream) override;
    bool hasValue() const override { return false; }

    gstr text;
};

class sclDialogLine : public sclDialogItem {
public:
    int32_t type() const override { return lineType; }
    int32_t contentWidth(const sclDialogMeasure&, int32_t, int32_t) override { return 0; }
    int32_t layOut(const sclDialogMeasure& measure, int32_t top, int32_t width) override;
    void createControls(sclDialogBuilder& builder) override;
    void writeTo(gbyteStream& stream) const override;
    void readFrom(gbyteStream&) override {}
    bool hasValue() const override { return false; }
};

class sclDialogEdit : public sclDialogItem {
public:
    // NUMEDIT, INTEDIT, PWDEDIT, PWDEDIT0, STREDIT, STREDIT0.
    enum kind_t : int32_t {
        numberEdit = 0,
        integerEdit = 1,
        passwordEdit = 2,
        optionalPasswordEdit = 3,
        stringEdit = 4,
        optionalStringEdit = 5
    };

    int32_t type() const override { return editType; }
    void prepareTexts() override;
    int32_t labelWidth(const sclDialogMeasure& measure) const override;
    int32_t unitsWidth(const sclDialogMeasure& measure) const override;
    int32_t contentWidth(const sclDialogMeasure& measure, int32_t widestLabel, int32_t widestUnits) override;
    int32_t layOut(const sclDialogMeasure& measure, int32_t top, int32_t width) override;
    void createControls(sclDialogBuilder& builder) override;
    int showValue(gdialogForm& form, const sclValue& value) override;
    bool acceptsValue(const sclValue& value) const override;
    int readValue(gdialogForm& form, sclValue& value) override;
    void writeTo(gbyteStream& stream) const override;
    void readFrom(gbyteStream& stream) override;

    bool isNumeric() const { return kind == numberEdit || kind == integerEdit; }

    gstr label;
    gstr units;
    int32_t kind = numberEdit;
    double minimum = 0;
    double maximum = 0;
    int32_t width = 0; // characters; 0 default
    // Layout results: the fixed edit width (0: the edit takes the room left), the label column
    // and the units column.
    int32_t editWidth = 0;
    int32_t labelColumn = 0;
    int32_t unitsColumn = 0;
};

class sclDialogCheckBox : public sclDialogItem {
public:
    sclDialogCheckBox() = default;
    explicit sclDialogCheckBox(const gstr& text) : text(text) {}
    int32_t type() const override { return checkBoxType; }
    void prepareTexts() override { text = convertMnemonics(text); }
    int32_t contentWidth(const sclDialogMeasure& measure, int32_t, int32_t) override;
    int32_t layOut(const sclDialogMeasure& measure, int32_t top, int32_t width) override;
    void createControls(sclDialogBuilder& builder) override;
    int showValue(gdialogForm& form, const sclValue& value) override;
    bool acceptsValue(const sclValue& value) const override;
    int readValue(gdialogForm& form, sclValue& value) override;
    void writeTo(gbyteStream& stream) const override;
    void readFrom(gbyteStream& stream) override;

    gstr text;
};

class sclDialogRadioGroup : public sclDialogItem {
public:
    // The ids item * 256 + 1 .. + n leave room for 255 buttons.
    static constexpr int32_t maximumButtons = 255;

    int32_t type() const override { return radioGroupType; }
    void prepareTexts() override;
    int32_t contentWidth(const sclDialogMeasure& measure, int32_t, int32_t) override;
    int32_t layOut(const sclDialogMeasure& measure, int32_t top, int32_t width) override;
    int addRadioButton(const gstr& text) override;
    void createControls(sclDialogBuilder& builder) override;
    int showValue(gdialogForm& form, const sclValue& value) override;
    bool acceptsValue(const sclValue& value) const override;
    int readValue(gdialogForm& form, sclValue& value) override;
    void writeTo(gbyteStream& stream) const override;
    void readFrom(gbyteStream& stream) override;

    std::vector<gstr> buttons;
    int32_t optional = 0; // RDGRP0: may be left without a choice
};
