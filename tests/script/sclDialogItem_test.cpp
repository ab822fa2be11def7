// Dialog items on the wire and their lines: a dialog with every kind of item round-trips for
// peers 599, 600 and 601 (before 600 lists and menus travel without their width and without
// deleted lines); malformed streams are refused with the stream's errors before anything is
// allocated for them; the line operations answer their codes.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "base/gbyteStream.h"
#include "script/gruntimeDialog.h"
#include "script/sclDialogList.h"
#include "script/sclError.h"

namespace {

// Both callbacks answer constants, so nothing but the items, the title and the buttons can shape
// the bytes. The tests here never run the dialog; they only fill it, write it and read it.
class plainDialog : public gruntimeDialog {
public:
    int onInit() override { return 1; }
    int32_t onButton(int32_t) override { return 0; }
};

// The reference is taken before the move, since the pointer is empty afterwards. It serves to fill
// in the fields after the item has been added, and it is good only while the dialog keeps that
// same object.
template <class itemType>
itemType& add(plainDialog& dialog, std::unique_ptr<itemType> item)
{
    itemType& kept = *item;
    dialog.addItem(std::move(item));
    return kept;
}

void fillEveryKind(plainDialog& d)
{
    d.title = "Réglages";
    add(d, std::make_unique<sclDialogText>(gstr("Texte")));
    add(d, std::make_unique<sclDialogLine>());
    auto& edit = add(d, std::make_unique<sclDialogEdit>());
    edit.label = "Poids:";
    edit.units = "kg";
    edit.kind = sclDialogEdit::integerEdit;
    // An open lower bound beside a finite upper one. Only the maximum is checked by name after
    // reading; the infinity is covered by the comparison of the bytes.
    edit.minimum = -std::numeric_limits<double>::infinity();
    edit.maximum = 100;
    edit.width = 6;
    add(d, std::make_unique<sclDialogCheckBox>(gstr("Oui")));
    auto& radio = add(d, std::make_unique<sclDialogRadioGroup>());
    radio.buttons = {gstr("a"), gstr("b")};
    radio.optional = 1;
    auto& list = add(d, std::make_unique<sclDialogList>());
    list.label = "Fruits\r";
    // The middle entry is a null string, not an empty one: that is how a deleted line is held, and
    // it keeps its place so that "apple" stays at index 2.
    list.lines.lines = {gstr("pear"), gstr(), gstr("apple")};
    // The two flags together make 3, the number the round trip expects. The malformed streams try
    // 4, the first value above it.
    list.style = sclDialogList::sorted | sclDialogList::optional;
    list.rows = 4;
    list.width = 12;
    auto& menu = add(d, std::make_unique<sclDialogMenu>());
    menu.label = "Choix:";
    menu.lines.lines = {gstr("x"), gstr("y")};
    menu.optional = 1;
    menu.width = 9;
    d.addButton(gstr("OK"), gruntimeDialog::normalButton);
    d.addButton(gstr("Plus"), gruntimeDialog::uncheckedButton);
    d.addButton(gstr("Annuler"), gruntimeDialog::cancelButton);
}

// The version is set before writing because it decides the layout. The bytes are copied out since
// the stream that owns them ends with this function.
std::vector<unsigned char> wireFormOf(const gruntimeDialog& d, int32_t version)
{
    gmemoryStream stream;
    stream.version = version;
    d.writeTo(stream);
    stream.flush();
    return {stream.bytes(), stream.bytes() + stream.size()};
}

void readInto(gruntimeDialog& d, const std::vector<unsigned char>& bytes, int32_t version)
{
    gmemoryStream stream;
    stream.version = version;
    stream.setBytes(bytes.data(), bytes.size());
    d.readFrom(stream);
    // Reading must stop exactly at the last byte. A field that the reader overlooks for one
    // version would leave bytes behind, and whatever followed in the stream would be read from the
    // wrong place.
    EXPECT_EQ(bytes.size(), stream.readPosition());
}

// Each version writes a dialog, reads it into a fresh one and writes that again; equal bytes cover
// even the fields not named below. They cannot show a field that the writer leaves out altogether,
// so the main values are also checked one by one.
TEST(sclDialogItem, EveryKindRoundTripsForEachPeer)
{
    for (int32_t version : {599, 600, 601}) {
        plainDialog written;
        fillEveryKind(written);
        std::vector<unsigned char> first = wireFormOf(written, version);
        plainDialog read;
        readInto(read, first, version);
        EXPECT_EQ(first, wireFormOf(read, version)) << version;

        ASSERT_EQ(7, read.itemCount()) << version;
        EXPECT_EQ("Réglages", std::string(read.title.c_str()));
        // The cast answers null when the reader built another class for the type byte, so the
        // check that follows also proves the item's kind.
        auto* edit = dynamic_cast<sclDialogEdit*>(read.findItem(2));
        ASSERT_NE(nullptr, edit);
        EXPECT_EQ(sclDialogEdit::integerEdit, edit->kind);
        EXPECT_EQ(100, edit->maximum);
        EXPECT_EQ(6, edit->width);
        auto* radio = dynamic_cast<sclDialogRadioGroup*>(read.findItem(4));
        ASSERT_NE(nullptr, radio);
        EXPECT_EQ(2u, radio->buttons.size());
        EXPECT_EQ(1, radio->optional);
        auto* list = dynamic_cast<sclDialogList*>(read.findItem(5));
        auto* menu = dynamic_cast<sclDialogMenu*>(read.findItem(6));
        ASSERT_TRUE(list && menu);
        EXPECT_EQ(3, list->style);
        EXPECT_EQ(4, list->rows);
        ASSERT_EQ(3u, list->lines.lines.size());
        if (version >= 600) {
            EXPECT_EQ(12, list->width);
            EXPECT_EQ(9, menu->width);
            EXPECT_TRUE(list->lines.lines[1].isNull());
            // With true the deleted line is left out: 3 entries, of which 2 count.
            EXPECT_EQ(2, list->lines.count(true));
        } else {
            // No width before 600: automatic; a deleted line keeps its place as an empty one.
            EXPECT_EQ(0, list->width);
            EXPECT_EQ(0, menu->width);
            EXPECT_EQ("", std::string(list->lines.lines[1].c_str()));
            EXPECT_FALSE(list->lines.lines[1].isNull());
        }
        ASSERT_EQ(3u, read.buttonList().size());
        // The second button has id 2, while the cancel button has id 0 although it stands third.
        EXPECT_EQ(2, read.buttonList()[1].id);
        EXPECT_EQ(gruntimeDialog::uncheckedButton, read.buttonList()[1].kind);
        EXPECT_EQ(0, read.buttonList()[2].id);
    }
}

// A stream that holds the bytes given, for readFrom after the type byte.
struct rawBytes {
    // No version is set, so the bytes of each case have to follow the layout of the stream's
    // default version.
    gmemoryStream stream;
    rawBytes& byte(uint8_t b)
    {
        stream.writeByte(b);
        return *this;
    }
    rawBytes& int32(int32_t n)
    {
        stream.writeInt32(n);
        return *this;
    }
    // A null pointer writes a null string, which differs on the wire from the empty text that ""
    // gives.
    rawBytes& text(const char* t)
    {
        (t ? gstr(t) : gstr()).writeTo(stream);
        return *this;
    }
    // An answer of 0 means that nothing was thrown, so a stream accepted by mistake fails the
    // comparison with the expected error instead of passing unseen.
    fsocketError readDialog()
    {
        stream.flush();
        plainDialog d;
        try {
            d.readFrom(stream);
        } catch (fsocketError e) {
            return e;
        }
        return static_cast<fsocketError>(0);
    }
};

// Each case is valid up to its last value, so that value or the lack of more bytes causes the
// refusal. For the button kind: title "T", type 0 to end the items, button text "B", then kind 3.
TEST(sclDialogItem, MalformedStreamsAreRefused)
{
    struct {
        const char* name;
        std::function<void(rawBytes&)> bytes;
        fsocketError expected;
    } cases[] = {
        {"an unknown item type", [](rawBytes& r) { r.text("T").byte(8); }, fsocketError::badData},
        {"a list line count below -1", [](rawBytes& r) { r.text("T").byte(6).text("L").int32(-2); }, fsocketError::badData},
        {"-1 lines in a whole list", [](rawBytes& r) { r.text("T").byte(6).text("L").int32(-1); }, fsocketError::badData},
        // The count is refused as it is read: no line is waited for, nothing is allocated.
        {"a line count beyond any list", [](rawBytes& r) { r.text("T").byte(7).text("M").int32(0x7FFFFFFF); },
         fsocketError::badData},
        {"an edit kind out of range", [](rawBytes& r) { r.text("T").byte(3).text("a").text("").byte(6); }, fsocketError::badData},
        {"a list style out of range", [](rawBytes& r) { r.text("T").byte(6).text("L").int32(0).byte(4); }, fsocketError::badData},
        {"a button kind out of range", [](rawBytes& r) { r.text("T").byte(0).text("B").byte(3); }, fsocketError::badData},
        {"a second cancel button", [](rawBytes& r) { r.text("T").byte(0).text("A").byte(2).text("B").byte(2); },
         fsocketError::badData},
        {"a short list", [](rawBytes& r) { r.text("T").byte(6).text("L").int32(2).text("a"); }, fsocketError::endOfFile},
        {"a short title", [](rawBytes& r) { r.int32(0x55500005).byte('T'); }, fsocketError::endOfFile},
    };
    for (auto& c : cases) {
        rawBytes r;
        c.bytes(r);
        EXPECT_EQ(c.expected, r.readDialog()) << c.name;
    }

    // Past 254 items the ids would meet the buttons'.
    rawBytes many;
    many.text("T");
    // 255 items are one more than the limit, each written as its type byte alone.
    for (int i = 0; i < 255; ++i)
        many.byte(2);
    // The items are closed and a null text stands where a button's would, so the refusal cannot be
    // put down to a stream cut short.
    many.byte(0).text(nullptr);
    EXPECT_EQ(fsocketError::badData, many.readDialog());
}

TEST(sclDialogItem, LineChangesTravelOnlyWhenLinesChanged)
{
    sclDialogList list;
    list.lines.lines = {gstr("a"), gstr("b")};
    gmemoryStream stream;
    // Both calls write to the same stream, and the reader below takes the two records in the same
    // order. The first one must leave the reader's lines alone, the second must replace them.
    list.writeLineChanges(stream); // unchanged: -1
    int32_t index = 0;
    ASSERT_EQ(sclDialogItem::lineDone, list.editLines(false, index, nullptr));
    list.writeLineChanges(stream); // the block, and the flag cleared
    EXPECT_FALSE(list.lines.changed);
    stream.flush();

    sclDialogList other;
    other.lines.lines = {gstr("old")};
    other.readLineChanges(stream);
    EXPECT_FALSE(other.lines.changed);
    ASSERT_EQ(1u, other.lines.lines.size());
    other.readLineChanges(stream);
    // The flag is cleared on the side that wrote the lines and set on the side that took them in.
    // The record with -1 left it false and kept the one line "old".
    EXPECT_TRUE(other.lines.changed);
    ASSERT_EQ(2u, other.lines.lines.size());
    EXPECT_TRUE(other.lines.lines[0].isNull());

    gmemoryStream wrongType;
    wrongType.writeByte(sclDialogItem::menuType);
    // A count of -1 is valid and means unchanged, so only the menu's type byte can make the list
    // refuse this stream.
    wrongType.writeInt32(-1);
    wrongType.flush();
    EXPECT_THROW(other.readLineChanges(wrongType), fsocketError);
}

// The first argument tells whether the caller means a menu (true) or a list (false). The kind is
// judged before the index: the check box is asked with index 5 and still answers that it is no
// menu.
TEST(sclDialogItem, LineOperationsAnswerTheirCodes)
{
    sclDialogList list;
    list.lines.lines = {gstr("a"), gstr("b"), gstr("c")};
    sclDialogMenu menu;
    menu.lines.lines = {gstr("x")};
    sclDialogCheckBox box(gstr("c"));
    gstr text;
    int32_t count = 0;
    // Beyond the menu's only line, number 0, as the row for a menu line beyond the count needs.
    int32_t index = 5;
    struct {
        const char* name;
        int32_t answer;
        int32_t expected;
    } cases[] = {
        {"a list asked as a menu", list.countLines(true, true, count), sclError::dialogObjectIsNotAMenu},
        {"a menu asked as a list", menu.getLine(false, 0, text), sclError::dialogObjectIsNotAList},
        {"a check box asked as a list", box.countLines(false, true, count), sclError::dialogObjectIsNotAList},
        {"a check box asked as a menu", box.editLines(true, index, nullptr), sclError::dialogObjectIsNotAMenu},
        {"a list line beyond the count", list.getLine(false, 3, text), sclError::dialogListHasNoItemWithThatNumber},
        {"a menu line beyond the count", menu.editLines(true, index, &text), sclError::dialogMenuHasNoItemWithThatNumber},
        {"a list line that exists", list.getLine(false, 2, text), sclDialogItem::lineDone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.answer) << c.name;
    EXPECT_EQ("c", std::string(text.c_str()));
}

}
