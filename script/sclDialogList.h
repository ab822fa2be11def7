#pragma once
// The two dialog items that show lines: the list (LIST and its forms) and the drop-down menu
// (MENU, MENU0). A line the script deletes becomes a null text and keeps its place, so that
// the numbers of the others stay; deleted lines are never shown. Every shown entry carries its
// line's index, so a selection maps back to the line whatever order the control shows.
#include <vector>

#include "script/sclDialogItem.h"

// The lines of a list or a menu and the flag that says the shown entries are out of date.
class sclDialogLines {
public:
    // Lines read from a stream beyond this are refused before anything is kept.
    static constexpr int32_t maximumCount = 65536;

    int32_t count(bool onlyPresent) const;
    bool exists(int32_t index) const
    {
        return index >= 0 && index < static_cast<int32_t>(lines.size()) && !lines[static_cast<size_t>(index)].isNull();
    }
    // The index to select after the line at index goes: the next in the shown order, else
    // the one before, else -1. Sorted: letter case ignored.
    int32_t successor(int32_t index, bool sorted) const;
    void fill(gdialogControl& control) const;
    int32_t widest(const sclDialogMeasure& measure) const;

    // The line block (peers from 600): the count and the lines, a deleted one as a null text.
    // readBlock answers false for the -1 that stands for no change (allowed only when
    // noChangeAllowed); a count below -1 or too large throws fsocketError::badData.
    void writeBlock(gbyteStream& stream) const;
    bool readBlock(gbyteStream& stream, bool noChangeAllowed);
    // Before 600: each line, then a null text.
    void writeList(gbyteStream& stream) const;
    void readList(gbyteStream& stream);

    std::vector<gstr> lines;
    bool changed = false;
};

// What a list and a menu share: the label, the lines, the selection as a 1-based line number
// (0 none), the line operations of their own kind and the label-and-lines head of the wire form.
class sclDialogLineItem : public sclDialogItem {
public:
    void prepareTexts() override { label = convertMnemonics(label); }
    int showValue(gdialogForm& form, const sclValue& value) override;
    bool acceptsValue(const sclValue& value) const override;
    int readValue(gdialogForm& form, sclValue& value) override;
    int32_t countLines(bool menu, bool onlyPresent, int32_t& count) const override;
    int32_t getLine(bool menu, int32_t index, gstr& text) const override;
    int32_t editLines(bool menu, int32_t& index, const gstr* text) override;
    void applyLineChanges(gdialogForm& form) override;
    void writeLineChanges(gbyteStream& stream) override;
    void readLineChanges(gbyteStream& stream) override;

    gstr label;
    sclDialogLines lines;
    int32_t width = 0; // characters; 0 automatic
    int32_t ownWidth = 0;

protected:
    // Whether a deleted line hands the selection on in sorted order.
    virtual bool sortsLines() const { return false; }
    bool isMenu() const { return type() == menuType; }
    // Answers 1 when the text was taken (a null one as an empty line).
    int addLine(const gstr& text);
    void createLineControl(sclDialogBuilder& builder, gdialogRole role, const grect& box);
    // The type byte, the label and the lines in the form of the stream's version.
    void writeHead(gbyteStream& stream) const;
    void readHead(gbyteStream& stream);
};

class sclDialogList : public sclDialogLineItem {
public:
    // Style bits: 1 sorted, 2 may be left without a selection (LIST 0, SLIST 1, LIST0 2, SLIST0 3).
    static constexpr int32_t sorted = 1;
    static constexpr int32_t optional = 2;
    static constexpr int32_t maximumAutomaticRows = 20;

    int32_t type() const override { return listType; }
    int32_t contentWidth(const sclDialogMeasure& measure, int32_t, int32_t) override;
    int32_t layOut(const sclDialogMeasure& measure, int32_t top, int32_t width) override;
    int addListLine(const gstr& text) override { return addLine(text); }
    void createControls(sclDialogBuilder& builder) override;
    void writeTo(gbyteStream& stream) const override;
    void readFrom(gbyteStream& stream) override;

    // The rows shown: the given rows, else the lines (at most 20).
    int32_t shownRows() const;

    int32_t style = 0;
    int32_t rows = 0; // 0 automatic

protected:
    bool sortsLines() const override { return (style & sorted) != 0; }
};

class sclDialogMenu : public sclDialogLineItem {
public:
    int32_t type() const override { return menuType; }
    int32_t labelWidth(const sclDialogMeasure& measure) const override;
    int32_t contentWidth(const sclDialogMeasure& measure, int32_t widestLabel, int32_t widestUnits) override;
    int32_t layOut(const sclDialogMeasure& measure, int32_t top, int32_t width) override;
    int addMenuLine(const gstr& text) override { return addLine(text); }
    void createControls(sclDialogBuilder& builder) override;
    void writeTo(gbyteStream& stream) const override;
    void readFrom(gbyteStream& stream) override;

    int32_t optional = 0; // MENU0: may be left without a selection
    int32_t labelColumn = 0;
    int32_t unitsColumn = 0;
};
