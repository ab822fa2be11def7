/*
 * Exercises gtextRing, the line store behind a terminal. Characters arrive through addChar, from
 * the port through readInput or from the keyboard through typeText, and become lines of at most 80
 * characters in a ring that drops its oldest. The port's termination mode, 1 for CR, 2 for LF and
 * 3 for CR LF, decides both what ends a received line and what is sent for Enter. Mouse positions
 * make a selection over these lines, and an attached view is told what to redraw.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "definition/gtextRing.h"

namespace {
// A port whose device hands out the chunks given, one chunk per read, and keeps what is written.
class chunkPort : public gterminalPort {
public:
    explicit chunkPort(int32_t mode) : mode(mode) {}
    int32_t lineTermination() const override { return mode; }
    int32_t readReady(unsigned char* buffer, int32_t maximum) override
    {
        // Counts the calls that return nothing too, so a test can show that the port was not asked
        // at all.
        ++reads;
        // Never runs dry, so only the ring's own limit can end the reading.
        if (endless) {
            std::fill(buffer, buffer + maximum, 'z');
            return maximum;
        }
        if (chunks.empty())
            return 0;
        std::string& c = chunks.front();
        // What does not fit the buffer stays at the front for the next read, so a long chunk is
        // split, not lost.
        const int32_t n = std::min<int32_t>(maximum, static_cast<int32_t>(c.size()));
        std::copy(c.begin(), c.begin() + n, buffer);
        c.erase(0, n);
        if (c.empty())
            chunks.pop_front();
        return n;
    }
    void write(const char* bytes, int32_t count) override { written.append(bytes, count); }

    int32_t mode;
    std::deque<std::string> chunks;
    std::string written;
    bool endless = false;
    int reads = 0;
};

class recordingView : public gtextRingView {
public:
    void invalidateLine(int32_t line, int32_t column) override { calls.emplace_back(line, column); }
    std::vector<std::pair<int32_t, int32_t>> calls;
};

// Builds each string from its length, so a zero byte inside a line would not cut it short.
std::vector<std::string> linesOf(const gtextRing& ring)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < ring.count(); ++i)
        out.emplace_back(ring.line(i).c_str(), ring.line(i).length);
    return out;
}

// Feeds the chunks, one readInput each, and answers the lines.
std::vector<std::string> received(int32_t mode, std::vector<std::string> chunks)
{
    chunkPort port(mode);
    gtextRing ring(500, &port);
    int32_t scrolled = 0;
    for (std::string& c : chunks) {
        port.chunks.push_back(std::move(c));
        // Only one chunk is queued per call, so the breaks between reads fall just where the row
        // puts them.
        ring.readInput(scrolled);
    }
    return linesOf(ring);
}

void feed(gtextRing& ring, const std::string& text)
{
    // Going through unsigned char keeps bytes above 0x7F from turning negative. A line feed is
    // turned into the ring's own newLine code, because a raw one can be ordinary text.
    for (unsigned char c : text)
        ring.addChar(c == '\n' ? gtextRing::newLine : c);
}

using lines = std::vector<std::string>;
}

TEST(gtextRing, AFullRingDropsItsOldestLineAndSaysSo)
{
    gtextRing ring(3, nullptr);
    std::vector<int> answers;
    for (int32_t c :
         {int32_t('a'), gtextRing::newLine, int32_t('b'), gtextRing::newLine, int32_t('c'), gtextRing::newLine, int32_t('d')})
        answers.push_back(ring.addChar(c));
    EXPECT_EQ(lines({"b", "c", "d"}), linesOf(ring));
    // The single 1 belongs to the third new line: it needs a fourth line in a ring of three, so
    // "a" goes.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 1, 0}), answers);
}

TEST(gtextRing, TheEightyFirstCharacterStartsALine)
{
    gtextRing ring(10, nullptr);
    feed(ring, std::string(85, 'x'));
    EXPECT_EQ(lines({std::string(80, 'x'), "xxxxx"}), linesOf(ring));
}

TEST(gtextRing, ReceivedLineEndsByTermination)
{
    // In mode 3 a CR is held back until the next byte is known, even across reads. For "a\r" and
    // then "\r\n", the second CR shows that the first was text, and the second pairs with the LF,
    // giving "a\r" and an empty line.
    struct row {
        const char* name;
        int32_t mode;
        std::vector<std::string> reads;
        lines expected;
    } rows[] = {
        {"CR LF pair is one new line", 3, {"a\r\nb"}, {"a", "b"}},
        {"lone CR is a character", 3, {"\rx"}, {"\rx"}},
        {"CR at the end of a read waits for the next", 3, {"a\r", "\nb"}, {"a", "b"}},
        {"pending CR before another CR", 3, {"a\r", "\r\n"}, {"a\r", ""}},
        {"lone LF in CR LF mode is a character", 3, {"a\nb"}, {"a\nb"}},
        {"CR mode keeps LF and 0xFF", 1, {"a\n\xff\rb"}, {"a\n\xff", "b"}},
        {"LF mode keeps CR", 2, {"a\r\nb"}, {"a\r", "b"}},
        {"termination 0 reads nothing", 0, {"a\r\nb"}, {}},
        {"termination 4 reads nothing", 4, {"a\r\nb"}, {}},
    };
    for (row& r : rows)
        EXPECT_EQ(r.expected, received(r.mode, r.reads)) << r.name;
}

TEST(gtextRing, OneReadTakesABoundedNumberOfBytes)
{
    chunkPort port(3);
    port.endless = true;
    // The lengths add up to the bytes taken only if no line is dropped. 500 lines of 80 hold 40000
    // characters, so readLimit must not go beyond that.
    gtextRing ring(500, &port);
    int32_t scrolled = 0;
    EXPECT_EQ(1, ring.readInput(scrolled));
    int32_t held = 0;
    for (int32_t i = 0; i < ring.count(); ++i)
        held += ring.lineLength(i);
    EXPECT_EQ(gtextRing::readLimit, held);
}

TEST(gtextRing, BackspaceOnAnEmptyLastLineOnlyRedraws)
{
    recordingView view;
    gtextRing ring(10, nullptr);
    ring.view = &view;
    feed(ring, "abc\n");
    // Positions give the column first and then the line, while the view's calls give the line
    // first.
    ring.mouseDown({1, 0}, false);
    ring.mouseDrag({3, 0});
    view.calls.clear();
    // Backspace does not join the empty line to the one above; the selection in "abc" stays too.
    EXPECT_EQ(0, ring.addChar(gtextRing::backspace));
    EXPECT_EQ(lines({"abc", ""}), linesOf(ring));
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{1, gtextRing::wholeLine}}), view.calls);
    EXPECT_EQ("bc", std::string(ring.getSelectedText("|").c_str()));

    // On a line with text the selection's end moves back with the erased character.
    ring.addChar('x');
    ring.addChar('y');
    ring.mouseDown({0, 1}, false);
    ring.mouseDrag({2, 1});
    view.calls.clear();
    ring.addChar(gtextRing::backspace);
    // With y gone the line is one character long, so redrawing starts at column 1 and the
    // selection's end moves from column 2 to 1.
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{1, 1}}), view.calls);
    gtextPosition start;
    gtextPosition end;
    ring.getSelection(start, end);
    EXPECT_EQ((gtextPosition{1, 1}), end);
}

TEST(gtextRing, SelectAll)
{
    gtextRing ring(10, nullptr);
    EXPECT_FALSE(ring.canSelectAll()) << "empty ring";
    ring.selectAll();
    EXPECT_FALSE(ring.hasSelection());
    feed(ring, "ab\ncd");
    EXPECT_TRUE(ring.canSelectAll());
    ring.selectAll();
    EXPECT_FALSE(ring.canSelectAll());
    EXPECT_EQ("ab\r\ncd", std::string(ring.getSelectedText("\r\n").c_str()));
    // The selection keeps its old end, so the new character lies outside it.
    ring.addChar('e');
    EXPECT_TRUE(ring.canSelectAll()) << "the text grew past the selection";
}

TEST(gtextRing, MouseSelections)
{
    gtextRing ring(10, nullptr);
    // The literal is split because d, e and f are hex digits and would otherwise be read as part
    // of \x7f. Both control characters come out as dots in the selected text.
    feed(ring, "0123456\nabc\x01\x7f"
               "def\nABCDEFG");
    const char* separator = "\r\n";

    ring.mouseDown({5, 2}, false);
    ring.mouseDrag({1, 0});
    const std::string backwards = ring.getSelectedText(separator).c_str();
    ring.mouseDown({1, 0}, false);
    ring.mouseDrag({5, 2});
    EXPECT_EQ("123456\r\nabc..def\r\nABCDE", std::string(ring.getSelectedText(separator).c_str()));
    EXPECT_EQ(backwards, std::string(ring.getSelectedText(separator).c_str()));

    gtextPosition start;
    gtextPosition end;
    ring.mouseDown({30, 7}, false);
    ring.getSelection(start, end);
    EXPECT_EQ((gtextPosition{0, 0}), start) << "a click selects nothing";
    // Extends with nothing selected. It still sets the anchor, with the column moved from -4 to 0,
    // and the later drag and extension both start from {0, 1}.
    ring.mouseDown({-4, 1}, true);
    ring.getSelection(start, end);
    EXPECT_EQ((gtextPosition{0, 0}), end) << "an extension of nothing selects nothing";
    ring.mouseDrag({2, 1});
    ring.mouseDown({30, 7}, true);
    ring.getSelection(start, end);
    EXPECT_EQ((gtextPosition{0, 1}), start);
    EXPECT_EQ((gtextPosition{7, 2}), end) << "below the last line is the end of the last line";

    ring.mouseDown({2, 2}, false);
    ring.doubleClick();
    ring.mouseDrag({0, 1});
    EXPECT_EQ("abc..def\r\nABCDEFG", std::string(ring.getSelectedText(separator).c_str()));
    ring.mouseDrag({0, 40});
    EXPECT_EQ("ABCDEFG", std::string(ring.getSelectedText(separator).c_str()));

    recordingView view;
    gtextRing empty(10, nullptr);
    empty.view = &view;
    // An empty ring has no line to move a position to, so each mouse call has to do nothing.
    empty.mouseDown({3, 3}, true);
    empty.mouseDrag({5, 5});
    empty.doubleClick();
    EXPECT_EQ("", std::string(empty.getSelectedText(separator).c_str()));
    EXPECT_TRUE(view.calls.empty()) << "no line to redraw";
}

TEST(gtextRing, TypingSendsByTerminationAndEchoes)
{
    struct row {
        int32_t mode;
        bool echo;
        const char* sent;
        lines shown;
    } rows[] = {
        {3, true, "a\r\n", {"reply", "a", ""}},
        {1, true, "a\r", {"reply", "a", ""}},
        {2, true, "a\n", {"reply", "a", ""}},
        {3, false, "a\r\n", {}},
    };
    for (const row& r : rows) {
        chunkPort port(r.mode);
        // The waiting reply ends as the mode demands; otherwise it would not close its line.
        port.chunks.push_back(r.mode == 1 ? "reply\r" : r.mode == 2 ? "reply\n" : "reply\r\n");
        gtextRing ring(10, &port);
        ring.setLocalEcho(r.echo);
        int32_t scrolled = 0;
        // The typed CR stands for Enter and is sent as the mode's line end. With echo on, waiting
        // input is taken in before the typed text is shown. With echo off the text is still sent,
        // but the ring stays empty and the answer is 0.
        EXPECT_EQ(r.echo ? 1 : 0, ring.typeText("a\r", scrolled));
        EXPECT_EQ(std::string(r.sent), port.written) << r.mode;
        EXPECT_EQ(r.shown, linesOf(ring)) << "the device's text comes before the echo, mode " << r.mode;
    }
    chunkPort port(3);
    gtextRing ring(10, &port);
    int32_t scrolled = 0;
    EXPECT_EQ(0, ring.typeText("", scrolled));
    // Typing nothing must not even poll the device.
    EXPECT_EQ(0, port.reads);
}
