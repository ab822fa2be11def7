#pragma once
// A remote dialog's description as a computer of the link writes it, byte by byte and not
// through the dialog's own writers, so that the readers' tests and fuzz targets do not lean on
// the code they check. The form: the title; each item as its type byte and its fields; a 0;
// each button as its text and kind; a null text; then the values of the valued items, the last
// item's first, and from 600 the end word. A list's or a menu's lines are a counted block from
// 600, before it a run of texts that a null one ends. The number the message puts before the
// description is the caller's to write.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "base/gbyteStream.h"
#include "base/gstr.h"
#include "script/gruntimeDialog.h"
#include "script/sclDialogItem.h"
#include "definition/sclValue.h"

// The values and, from 600, the end word after them.
inline void writeDialogValues(gbyteStream& s, const std::vector<sclValue>& values, int32_t endWord = 0)
{
    for (const sclValue& v : values)
        v.writeTo(s);
    if (s.version >= 600)
        s.writeInt32(endWord);
}

class dialogDescriptionBytes {
public:
    explicit dialogDescriptionBytes(const char* title) : title(title) {}

    dialogDescriptionBytes& text(const char* caption)
    {
        return item([=](gbyteStream& s) {
            s.writeByte(sclDialogItem::textType);
            gstr(caption).writeTo(s);
        });
    }
    // A STREDIT without units, bounds or width.
    dialogDescriptionBytes& stringEdit(const char* label)
    {
        return item([=](gbyteStream& s) {
            s.writeByte(sclDialogItem::editType);
            gstr(label).writeTo(s);
            gstr().writeTo(s);
            s.writeByte(sclDialogEdit::stringEdit);
            s.writeDouble(0);
            s.writeDouble(0);
            s.writeInt32(0);
        });
    }
    dialogDescriptionBytes& checkBox(const char* caption)
    {
        return item([=](gbyteStream& s) {
            s.writeByte(sclDialogItem::checkBoxType);
            gstr(caption).writeTo(s);
        });
    }
    // Unsorted, not optional, as many rows as it needs; the width travels from 600.
    dialogDescriptionBytes& list(const char* label, std::vector<const char*> lines, int32_t width = 0)
    {
        return item([=](gbyteStream& s) {
            s.writeByte(sclDialogItem::listType);
            writeHead(s, label, lines);
            s.writeByte(0);
            s.writeInt32(0);
            if (s.version >= 600)
                s.writeInt32(width);
        });
    }
    // Not optional; the width travels from 600.
    dialogDescriptionBytes& menu(const char* label, std::vector<const char*> lines, int32_t width = 0)
    {
        return item([=](gbyteStream& s) {
            s.writeByte(sclDialogItem::menuType);
            writeHead(s, label, lines);
            s.writeByte(0);
            if (s.version >= 600)
                s.writeInt32(width);
        });
    }
    // A type byte that no item has, after the items given so far; the bytes end there, where a
    // reader must have given up.
    dialogDescriptionBytes& unknownItem(uint8_t type)
    {
        unknownType = type;
        return *this;
    }
    dialogDescriptionBytes& button(const char* caption, int32_t kind = gruntimeDialog::normalButton)
    {
        buttons.emplace_back(caption, kind);
        return *this;
    }
    dialogDescriptionBytes& values(std::initializer_list<sclValue> list, int32_t endWord = 0)
    {
        valueList.assign(list);
        valueEndWord = endWord;
        hasValues = true;
        return *this;
    }

    void writeTo(gbyteStream& s) const
    {
        gstr(title).writeTo(s);
        for (const auto& write : items)
            write(s);
        if (unknownType != 0) {
            s.writeByte(unknownType);
            return;
        }
        s.writeByte(0);
        for (const auto& [caption, kind] : buttons) {
            gstr(caption).writeTo(s);
            s.writeByte(static_cast<uint8_t>(kind));
        }
        gstr().writeTo(s);
        if (hasValues)
            writeDialogValues(s, valueList, valueEndWord);
    }

private:
    dialogDescriptionBytes& item(std::function<void(gbyteStream&)> write)
    {
        items.push_back(std::move(write));
        return *this;
    }
    static void writeHead(gbyteStream& s, const char* label, const std::vector<const char*>& lines)
    {
        gstr(label).writeTo(s);
        if (s.version >= 600)
            s.writeInt32(static_cast<int32_t>(lines.size()));
        for (const char* l : lines)
            gstr(l).writeTo(s);
        if (s.version < 600)
            gstr().writeTo(s);
    }

    const char* title;
    std::vector<std::function<void(gbyteStream&)>> items;
    std::vector<std::pair<const char*, int32_t>> buttons;
    std::vector<sclValue> valueList;
    int32_t valueEndWord = 0;
    bool hasValues = false;
    uint8_t unknownType = 0;
};
