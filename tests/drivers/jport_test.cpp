/*
 * Checks how a port renders, records and shows its traffic, with a recording poster in place of
 * real windows. Trace, match, search and element entries go out through the port's window link,
 * and the capture fixture takes them back from the poster to look at their pieces and kinds. The
 * line ring is driven directly: lines are appended, clicked, walked over by keys and copied, while
 * the caret, anchor, width and selection are compared along the way. Suspending and resuming are
 * judged by the port's run event and by the lines left in a test journal.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/jport.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gmatchRecord.h"
#include "support/recordingPoster.h"
#include "support/testJournal.h"

namespace {
// getClass() answers null, so these tests can use only what does not need the port's table type.
class capturePort : public jport {
public:
    gdatabaseTableType* getClass() const override { return nullptr; }
};

constexpr gwindowHandle view = 31;
constexpr gwindowHandle frame = 32;

struct pieces {
    std::vector<std::string> texts;
    std::vector<int32_t> kinds;
};

// Copies the parts into standard strings so that whole vectors can be compared in one expectation.
// texts[i] and kinds[i] describe the same piece.
pieces piecesOf(const gcaptureLine& line)
{
    pieces p;
    for (const gstr& s : line.parts)
        p.texts.push_back(s.c_str());
    p.kinds = line.kinds;
    return p;
}

// A one-line entry whose text is the given word.
std::unique_ptr<gcaptureEntry> lineOf(const char* text)
{
    // The entry has room for two lines and only the first is filled. The count passed to
    // appendLines(), 1 for these entries, decides how many enter the ring.
    auto e = std::make_unique<gcaptureEntry>(2);
    e->lines[0].addPart(gstr(text), captureKind::data);
    return e;
}

// Reads the ring oldest line first. Index 0 moves on when a line is overwritten: once "d" has
// pushed out "a", this gives bb, c, d.
std::vector<std::string> held(const jport& port)
{
    std::vector<std::string> out;
    for (int32_t n = 0; n < port.lineCount(); ++n)
        out.push_back(port.line(n).text().c_str());
    return out;
}

// Same order as held(), so position n in both vectors is the same line; 1 means selected, 0 not.
std::vector<int32_t> selection(const jport& port)
{
    std::vector<int32_t> out;
    for (int32_t n = 0; n < port.lineCount(); ++n)
        out.push_back(port.line(n).selected);
    return out;
}

// The text of each journal line after its date and time.
std::vector<std::string> journalTexts(const testJournal& journal)
{
    std::vector<std::string> out;
    // Keeps the first character of the line and what follows its first " - ", so the date and time
    // stay out of the comparison.
    for (const std::string& l : journal.lines())
        out.push_back(l.substr(0, 1) + " " + l.substr(l.find(" - ") + 3));
    return out;
}

// The members are destroyed in reverse order, so the port goes before the poster it posts to. The
// link is already unbound by then, in TearDown().
class capture : public ::testing::Test {
protected:
    void SetUp() override
    {
        poster.addWindow(view);
        poster.addWindow(frame);
        port.windowLink.bind(view, frame);
    }
    void TearDown() override { port.windowLink.unbind(); }

    // The entries posted so far, with the number of lines each says it uses.
    std::vector<std::pair<gcaptureEntry*, uint64_t>> posted()
    {
        // The messages are kept in the fixture because their payloads own the entries. The raw
        // pointers handed out last until the next call of posted(), which replaces taken.
        taken = poster.take();
        std::vector<std::pair<gcaptureEntry*, uint64_t>> out;
        for (auto& p : taken)
            out.emplace_back(static_cast<gcaptureEntry*>(p.message.payload.get()), p.message.wParam);
        return out;
    }

    recordingPoster poster;
    capturePort port;
    std::vector<recordingPoster::posted> taken;
};
}

TEST(jport, RendersBytesAsTextOrHexadecimal)
{
    capturePort port;
    struct renderCase {
        // A std::string rather than a C string, because a case holds a zero byte in its middle;
        // that case gives its length, 4, explicitly.
        std::string bytes;
        const char* text;
        const char* hex;
    };
    const renderCase cases[] = {
        {"A\r", "A\\r", "41 0D "},
        {std::string("x\0\\\xe9", 4), "x\\0\\\\\\xE9", "78 00 5C E9 "},
        {"", "", ""},
    };
    for (const renderCase& c : cases) {
        // The same string receives both renderings. The hexadecimal one is expected alone, so
        // formatData() has to replace what out held and not append to it.
        gstr out;
        port.hexadecimal = 0;
        EXPECT_STREQ(c.text, port.formatData(out, c.bytes.data(), int32_t(c.bytes.size())).c_str());
        port.hexadecimal = 1;
        EXPECT_STREQ(c.hex, port.formatData(out, c.bytes.data(), int32_t(c.bytes.size())).c_str());
    }
}

TEST_F(capture, EntriesCarryTheirPiecesAndKinds)
{
    port.postTraceEntry("AB", 2, gstr("label"));
    port.postTraceEntry("", 0, gstr("alone"));
    // A negative length posts nothing, unlike length 0, which still posts a header. That is why
    // six calls leave five entries.
    port.postTraceEntry("x", -1, gstr("never"));
    // Offsets used below: 2 is "[", 3 is "4", 5 is "]" and 6 is "!". The match runs from 2 up to
    // but not including 6, so "!" appears in no piece.
    const char reply[] = "..[42]!";
    port.postMatchEntry(reply, reply + 2, reply + 6, gstr("match"));
    // Four boundaries cut the reply into three pieces: 2 to 3 is "[", 3 to 5 is "42" and 5 to 6 is
    // "]". What lies before the first boundary is ordinary data.
    const char* const at[4] = {reply + 2, reply + 3, reply + 5, reply + 6};
    port.postSearchEntry(reply, at, true, true, gstr("found"));
    port.postSearchEntry(reply, at, false, false, gstr("bare"));

    auto entries = posted();
    ASSERT_EQ(5u, entries.size());
    // The count sent with the message: the header line and one data line.
    EXPECT_EQ(2u, entries[0].second);
    pieces head = piecesOf(entries[0].first->lines[0]);
    EXPECT_EQ((std::vector<int32_t>{captureKind::header, captureKind::label}), head.kinds);
    EXPECT_EQ(" - ", head.texts[0].substr(head.texts[0].size() - 3));
    EXPECT_EQ("label", head.texts[1]);
    EXPECT_EQ((std::vector<std::string>{"AB"}), piecesOf(entries[0].first->lines[1]).texts);
    EXPECT_EQ(1u, entries[1].second); // no data: the header line only

    pieces match = piecesOf(entries[2].first->lines[1]);
    EXPECT_EQ((std::vector<std::string>{"..", "[42]"}), match.texts);
    EXPECT_EQ((std::vector<int32_t>{captureKind::data, captureKind::message}), match.kinds);

    pieces found = piecesOf(entries[3].first->lines[1]);
    EXPECT_EQ((std::vector<std::string>{"..", "[", "42", "]"}), found.texts);
    EXPECT_EQ((std::vector<int32_t>{captureKind::data, captureKind::around, captureKind::matched, captureKind::around}),
              found.kinds);
    EXPECT_EQ(1u, entries[3].first->lines[0].parts.size()); // the label joins the header
    // With both flags false the opening "[" stays in the data before the match, and the closing
    // "]" is dropped.
    EXPECT_EQ((std::vector<std::string>{"..[", "42"}), piecesOf(entries[4].first->lines[1]).texts);
}

TEST_F(capture, AReplyEntryMarksEachMatchedElement)
{
    // The counter is global and parsing the template may change it, so it is zeroed before and
    // after.
    undefinedReferenceCount = 0;
    gdriver driver;
    g2commandResponseTemplate crTemplate;
    crTemplate.owner = &driver;
    const std::pair<int32_t, const char*> lines[] = {
        {kwRESPONSE_ELEMENT, "REGEXP"},
        {kwPATTERN, "\"<\""},
        {kwEND, ""},
        {kwRESPONSE_ELEMENT, "DATA"},
        {kwNAME, "BLOCK"},
        {kwPATTERN, "#+"},
        {kwEND, ""},
        {kwRESPONSE_ELEMENT, "NUMERICAL VALUE"},
        {kwNAME, "N"},
        {kwTYPE, "BYTE"},
        {kwWIDTH, "1"},
        {kwEND, ""},
        {kwRESPONSE_ELEMENT, "REGEXP"},
        {kwPATTERN, "\">\""},
        {kwEND, ""},
        {kwERROR_ELEMENT, "REGEXP"},
        {kwPATTERN, "\"E\""},
        {kwEND, ""},
        {kwERROR_ELEMENT, "NUMERICAL ERROR CODE"},
        {kwNAME, "F"},
        {kwTYPE, "HEX"},
        {kwWIDTH, "2"},
        {kwEND, ""},
    };
    // Each line has to be accepted, the kwEND of each element included. No kwEND follows for the
    // template itself, which stays open while its element lists are used.
    for (const auto& l : lines)
        ASSERT_EQ(setter::accepted, crTemplate.parseAttribute(l.first, gstr(l.second))) << l.second;
    undefinedReferenceCount = 0;

    // The third element was passed over (its condition did not hold): it has no bytes.
    const char reply[] = "..<12>";
    gmatchRecord response(reply, crTemplate.responseElements);
    // Set by hand, no matching is run. The first position is the start and each later one the end
    // of an element: "<" is 2 to 3, "12" is 3 to 5. The null end yields no piece, and ">"
    // continues from the last real position, 5 to 6.
    response.positions = {reply + 2, reply + 3, reply + 5, nullptr, reply + 6};
    port.postElementsEntry(response, gstr("Réponse"), true);
    const char error[] = "E1F";
    gmatchRecord failed(error, crTemplate.errorElements);
    // Two elements need three positions: "E" is 0 to 1 and "1F" is 1 to 3. Nothing precedes the
    // first, so the entry has no data piece.
    failed.positions = {error, error + 1, error + 3};
    port.postElementsEntry(failed, gstr("Erreur"), false);

    auto entries = posted();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(2u, entries[0].second);
    EXPECT_EQ((std::vector<int32_t>{captureKind::header, captureKind::label}), piecesOf(entries[0].first->lines[0]).kinds);
    pieces valid = piecesOf(entries[0].first->lines[1]);
    EXPECT_EQ((std::vector<std::string>{"..", "<", "12", ">"}), valid.texts);
    EXPECT_EQ((std::vector<int32_t>{captureKind::data, captureKind::around, captureKind::matched, captureKind::around}),
              valid.kinds);

    pieces head = piecesOf(entries[1].first->lines[0]);
    ASSERT_EQ(1u, head.texts.size()) << "the label joins the header";
    EXPECT_EQ("Erreur", head.texts[0].substr(head.texts[0].size() - 6));
    pieces code = piecesOf(entries[1].first->lines[1]);
    EXPECT_EQ((std::vector<std::string>{"E", "1F"}), code.texts);
    // The error code is marked as a message, where the matched value of the valid reply was marked
    // as matched.
    EXPECT_EQ((std::vector<int32_t>{captureKind::around, captureKind::message}), code.kinds);
}

TEST(jport, TheRingKeepsTheNewestLinesAndFollowsThemWithItsMarks)
{
    capturePort port;
    // With three slots the fourth line overwrites the oldest. appendLines() returns how many lines
    // were pushed out, and the anchor has to go down by that number to stay on its line.
    port.allocateRing(3);
    EXPECT_EQ(0, port.appendLines(lineOf("a"), 1));
    EXPECT_EQ(0, port.caret); // a caret of -1 becomes 0
    port.appendLines(lineOf("bb"), 1);
    port.appendLines(lineOf("c"), 1);
    port.selectAll();               // every line selected, anchor 0
    port.clickLine(2, false, true); // control: line 2 off, the anchor stays
    EXPECT_EQ(0, port.anchor);
    port.clickLine(2, false, true); // control: line 2 on, and the anchor
    EXPECT_EQ(2, port.anchor);
    EXPECT_EQ(2, port.widest);

    EXPECT_EQ(1, port.appendLines(lineOf("d"), 1));
    EXPECT_EQ((std::vector<std::string>{"bb", "c", "d"}), held(port));
    EXPECT_EQ(1, port.anchor);
    // The slot of "a" was selected: "d" reuses it and starts unselected.
    EXPECT_EQ((std::vector<int32_t>{1, 1, 0}), selection(port));
    // "bb" is still held, so the width stays 2 although "a" has gone.
    EXPECT_EQ(2, port.widest);

    // Overwriting the widest line measures the ring again.
    auto two = std::make_unique<gcaptureEntry>(2);
    two->lines[0].addPart(gstr("e"), captureKind::data);
    two->lines[1].addPart(gstr("f"), captureKind::data);
    // Two lines enter a full ring, so "bb" and "c" leave. The anchor would go from 1 to -1 and
    // stops at 0.
    EXPECT_EQ(2, port.appendLines(std::move(two), 2));
    EXPECT_EQ((std::vector<std::string>{"d", "e", "f"}), held(port));
    EXPECT_EQ(1, port.widest);
    EXPECT_EQ(0, port.anchor); // reduced, not below 0

    gstr copied;
    // The separator follows each line, the last one included.
    port.copyAllLines(copied, gstr("\r\n"));
    EXPECT_STREQ("d\r\ne\r\nf\r\n", copied.c_str());
    port.clearLines();
    EXPECT_EQ(0, port.lineCount());
    EXPECT_EQ(-1, port.caret);
    EXPECT_FALSE(port.hasSelectedLines());
}

TEST(jport, SelectionByClicksAndKeys)
{
    capturePort port;
    port.allocateRing(10);
    for (const char* t : {"0", "1", "2", "3", "4"})
        port.appendLines(lineOf(t), 1);
    port.caret = -1;

    // Shift and the down arrow without an anchor select only the target, which becomes the anchor.
    EXPECT_EQ(0, port.moveCaret(true, 1));
    EXPECT_EQ(0, port.anchor);
    EXPECT_EQ((std::vector<int32_t>{1, 0, 0, 0, 0}), selection(port));
    EXPECT_EQ(2, port.moveCaret(true, 2));
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 0, 0}), selection(port));
    // A step from 2 by INT_MAX does not fit an int32_t, so the port must bound it before it can
    // overflow. The caret stops at the last line, 4.
    EXPECT_EQ(4, port.moveCaret(false, INT_MAX));
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 1}), selection(port));

    // Control-clicking the anchor a second time clears it and leaves no anchor.
    port.clickLine(3, false, true);
    EXPECT_EQ(3, port.anchor);
    port.clickLine(3, false, true);
    EXPECT_EQ(-1, port.anchor);

    // During a drag the keys do nothing.
    port.clickLine(1, false, false);
    EXPECT_EQ(-1, port.moveCaret(false, 1));
    port.dragToLine(3);
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 1, 0}), selection(port));
    port.clickLine(0, true, false);
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 1, 0}), selection(port));
    EXPECT_TRUE(port.hasUnselectedLines());
    gstr copied;
    port.copySelectedLines(copied, gstr("|"));
    EXPECT_STREQ("0|1|2|3|", copied.c_str());
}

TEST(jport, SuspendAndResumeAreJournaledOnce)
{
    testJournal journal;
    capturePort port;
    port.name = "P1";
    port.suspend();
    port.suspend();
    // A zero timeout only looks at the event: suspended means not set.
    EXPECT_FALSE(port.runEvent.wait(gtimeout(0)));
    // Resuming with true sets the event but writes no journal line, whereas false writes one.
    // Repeating a state writes nothing either, so six calls leave three lines. A title, once
    // given, replaces the name in them.
    port.resume(true);
    EXPECT_TRUE(port.runEvent.wait(gtimeout(0)));
    port.title = "Ligne nord";
    port.suspend();
    port.resume(false);
    port.resume(false);
    EXPECT_EQ((std::vector<std::string>{"N Opération interrompue sur P1", "N Opération interrompue sur Ligne nord",
                                        "N Opération reprise sur Ligne nord"}),
              journalTexts(journal));
}
