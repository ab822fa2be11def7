// LABEL: its keywords, the pattern made of PREFIX and SUFFIX, the register's current title put
// in and redrawn after a rename, and its record for peers old and new.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "screens/gindLabel.h"
#include "screenFixture.h"

namespace {
// The line ends in a newline, like the other keyword lines, so block can splice it in and Keywords
// can give it twice in a row.
const char style[] = "STYLE COURIER, NORMAL, 10, LEFT, 00-00-00\n";

class labelTest : public screenTest {
protected:
    // The cast is to a reference and the index goes through at(), so an indicator of another class
    // or a position past the end throws instead of letting a test run on with the wrong object.
    gindLabel& label(gscreen& s, size_t i = 0) { return dynamic_cast<gindLabel&>(*s.indicators.at(i)); }
    gscreen& labels(const std::string& blocks) { return screen("Vue", "BOUNDS 0,0,199,99\n" + blocks + "END\n"); }
    // Builds one whole LABEL block. The texts must bring their own newlines, and an empty string
    // leaves the label with no PREFIX, SUFFIX or TEXT. The block names register P, which the tests
    // create before they parse it.
    static std::string block(const std::string& texts, const char* bounds = "10,10,90,20")
    {
        return std::string("LABEL\nBOUNDS ") + bounds + "\nREGISTER P\n" + style + texts + "END\n";
    }
    gregister& titled(const char* title)
    {
        gregister& r = alarmRegister("P");
        r.title = gstr(title);
        return r;
    }
    // Goes the way of an operator's rename: the data lock is taken before the override is set, and
    // the commit comes last. Callers compare the labels' texts straight afterwards, so they rely
    // on the redraw being done when commitUserData returns.
    void renameByOperator(gregister& r, const char* name)
    {
        r.dataMutex.lock();
        r.setNameOverride(gstr(name));
        r.commitUserData();
    }
};
}

TEST_F(labelTest, TheTitleIsPutInThePattern)
{
    titled("Pompe 1");
    struct row {
        const char* name;
        std::string texts;
        const char* shown;
    };
    // A percent sign has a meaning only in TEXT, where "%" stands for the title and "%%" for one
    // literal percent. In PREFIX it is plain text, so "50% " stays as written and the title
    // follows it. A TEXT holding only "%%" shows no title at all, while a label with none of the
    // three keywords shows the title alone.
    const row rows[] = {
        {"prefixAlone", "PREFIX \"Pompe \"\n", "Pompe Pompe 1"},
        {"prefixAndSuffix", "PREFIX \"Debit \"\nSUFFIX \" (m3/h)\"\n", "Debit Pompe 1 (m3/h)"},
        {"suffixAlone", "SUFFIX \" : \"\n", "Pompe 1 : "},
        {"nothingShowsTheTitle", "", "Pompe 1"},
        {"percentInAPrefixIsLiteral", "PREFIX \"50% \"\n", "50% Pompe 1"},
        {"textWithAPlaceholder", "TEXT \"Etat de % :\"\n", "Etat de Pompe 1 :"},
        {"textWithDoubledPercentOnly", "TEXT \"Rendement 100%%\"\n", "Rendement 100%"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        gscreen* s = nullptr;
        // Must be an ASSERT: s starts as null, and the next line dereferences it.
        ASSERT_EQ(setter::complete, define(r.name, "BOUNDS 0,0,199,99\n" + block(r.texts) + "END\n", &s));
        EXPECT_STREQ(r.shown, label(*s).shown.c_str());
    }
}

TEST_F(labelTest, Keywords)
{
    alarmRegister("P");
    struct row {
        const char* name;
        std::string lines;
        int answer;
    };
    // Each row stops at the line whose answer is wanted, so the screen's own END is left out. TEXT
    // excludes PREFIX and SUFFIX in either order, and the clash is answered as a repeated keyword.
    // The last three rows each leave out one of REGISTER, STYLE and BOUNDS, and it is the label's
    // END that notices.
    const row rows[] = {
        {"textAfterPrefix", "LABEL\nPREFIX a\nTEXT b\n", setter::givenTwice},
        {"prefixAfterText", "LABEL\nTEXT b\nPREFIX a\n", setter::givenTwice},
        {"suffixAfterText", "LABEL\nTEXT b\nSUFFIX a\n", setter::givenTwice},
        {"registerTwice", "LABEL\nREGISTER P\nREGISTER P\n", setter::givenTwice},
        {"emptyRegister", "LABEL\nREGISTER \"\"\n", setter::badValue},
        {"styleTwice", std::string("LABEL\n") + style + style, setter::givenTwice},
        {"boundsTwice", "LABEL\nBOUNDS 0,0,1,1\nBOUNDS 0,0,1,1\n", setter::givenTwice},
        {"endWithoutRegister", std::string("LABEL\nBOUNDS 0,0,9,9\n") + style + "END\n", setter::incomplete},
        {"endWithoutStyle", "LABEL\nBOUNDS 0,0,9,9\nREGISTER P\nEND\n", setter::incomplete},
        {"endWithoutBounds", std::string("LABEL\nREGISTER P\n") + style + "END\n", setter::incomplete},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.answer, define(r.name, "BOUNDS 0,0,199,99\n" + r.lines));
    }
}

TEST_F(labelTest, ARenameRedrawsOnlyTheLabelsWithAPlaceholder)
{
    gregister& r = titled("Pompe 1");
    // Three labels share register P: a prefix, a text whose only percent is doubled, and no text
    // at all. The first and third show the title; the middle one must neither change nor queue an
    // area.
    gscreen& s = labels(block("PREFIX \"Etat \"\n", "10,10,90,20") + block("TEXT \"Rendement 100%%\"\n", "10,30,90,40") +
                        block("", "100,10,190,20"));
    (void)s.changedAreas();
    renameByOperator(r, "Pompe nord");
    EXPECT_STREQ("Etat Pompe nord", label(s, 0).shown.c_str());
    EXPECT_STREQ("Rendement 100%", label(s, 1).shown.c_str());
    EXPECT_STREQ("Pompe nord", label(s, 2).shown.c_str());
    std::vector<grectangle> areas = s.changedAreas();
    ASSERT_EQ(2u, areas.size());
    EXPECT_EQ("10,10,90,20", text(areas[0]));
    EXPECT_EQ("100,10,190,20", text(areas[1]));

    // The drawing shows the shown text in the bounds.
    EXPECT_EQ(std::vector<std::string>{"Etat Pompe nord"}, drawn(label(s, 0)));
    // Reading changedAreas does not empty the queue. The two areas of the rename are still in it
    // when this call adds the same two again, which gives four.
    updateRegisterLabels(r);
    EXPECT_EQ(4u, s.changedAreas().size()) << "the same two areas once more";

    // A script's rename and its revert reach the labels as the operator's does.
    r.rename(gstr("Pompe sud"));
    EXPECT_STREQ("Etat Pompe sud", label(s, 0).shown.c_str());
    // The revert goes back to the title "Pompe 1" and not to the operator's earlier "Pompe nord".
    r.clearRename();
    EXPECT_STREQ("Etat Pompe 1", label(s, 0).shown.c_str());
}

TEST_F(labelTest, HiddenAndLocalRegisters)
{
    gregister& r = titled("Pompe 1");
    gscreen& s = labels(block(""));
    // Starts at -1 so that the 0 expected below proves that the call wrote it.
    int32_t bits = -1;
    EXPECT_EQ(&r, label(s).getCapabilities(bits));
    EXPECT_EQ(0, bits);
    r.keepSettings = gyesNo::yes;
    EXPECT_EQ(&r, label(s).getCapabilities(bits));
    EXPECT_EQ(capability::configure, bits);
    r.hidden = gyesNo::yes;
    EXPECT_EQ(0, label(s).isVisible());
    EXPECT_EQ(nullptr, label(s).getCapabilities(bits));
    // The register is still hidden at this point. For a local register transmitState must write
    // nothing, not even the tag byte.
    r.local = gyesNo::yes;
    gmemoryStream out;
    label(s).transmitState(out);
    out.flush();
    EXPECT_EQ(0u, out.size());
}

TEST_F(labelTest, RecordsRoundTripForEveryPeerVersion)
{
    titled("Pompe 1");
    gscreen& s = labels(block("TEXT \"mot % unit\xe9\"\n") + block("TEXT \"100%% sans titre\"\n") + block("PREFIX \"Pompe \"\n"));
    struct sent {
        int32_t version;
        size_t which;
        const char* prefix; // what a peer of 510 and older gets; null for a newer peer
        const char* suffix;
        const char* shownBack;
    };
    // Up to 510 the pattern is split at its placeholder, so "mot % unit" with its accented last
    // letter travels as "mot " and " unit" plus that letter. From 511 on the difference between a
    // text with and without a placeholder survives: label 1 comes back as "100% sans titre" with
    // no title added.
    const sent rows[] = {
        {510, 0, "mot ", " unit\xe9", "mot Pompe 1 unit\xe9"},
        // An old peer's prefix and suffix always frame the title.
        {510, 1, "100% sans titre", "", "100% sans titrePompe 1"},
        {510, 2, "Pompe ", "", "Pompe Pompe 1"},
        {511, 0, nullptr, nullptr, "mot Pompe 1 unit\xe9"},
        {600, 1, nullptr, nullptr, "100% sans titre"},
        {601, 2, nullptr, nullptr, "Pompe Pompe 1"},
    };
    for (const sent& r : rows) {
        SCOPED_TRACE(std::to_string(r.version) + " label " + std::to_string(r.which));
        gmemoryStream out;
        out.version = r.version;
        label(s, r.which).transmitState(out);
        out.flush();
        gmemoryStream in;
        // The reading stream needs the version the record was written with, because the layout
        // depends on it.
        in.version = r.version;
        in.setBytes(out.bytes(), out.size());
        ASSERT_EQ(gindLabel::recordTag, in.readByte());
        if (r.prefix) {
            // A second stream over the same bytes, so that looking at the fields one by one leaves
            // the position of "in" just after the tag, where receiveState has to start.
            gmemoryStream peek;
            peek.setBytes(out.bytes(), out.size());
            peek.readByte();
            grectangle bounds;
            bounds.readFrom(peek);
            peek.readByte(); // the user-level kind
            gstr name, prefix, suffix;
            name.readFrom(peek, gbadData::throws);
            prefix.readFrom(peek, gbadData::throws);
            suffix.readFrom(peek, gbadData::throws);
            EXPECT_STREQ("P", name.c_str());
            EXPECT_STREQ(r.prefix, prefix.c_str());
            EXPECT_STREQ(r.suffix, suffix.c_str());
        }
        gindLabel back(s);
        back.receiveState(in);
        // The reader must use up exactly what was written. A byte too few or too many would put
        // the next record in a screen out of step.
        EXPECT_EQ(out.size(), in.readPosition());
        EXPECT_EQ(label(s, r.which).bounds, back.bounds);
        // The shown text is compared only after update(), which puts the title in the pattern
        // received.
        back.update();
        EXPECT_STREQ(r.shownBack, back.shown.c_str());
        EXPECT_TRUE(back.style.isGiven());
    }
}

TEST_F(labelTest, ARecordWithoutARegisterNameIsBadData)
{
    titled("Pompe 1");
    gscreen& s = labels(block("TEXT x\n"));
    gmemoryStream out;
    label(s).transmitState(out);
    out.flush();
    // The register's name (one byte, "P") cut out: its length word then reads as empty.
    std::vector<uint8_t> bytes(out.bytes(), out.bytes() + out.size());
    gmemoryStream in;
    gmemoryStream rewritten;
    // The record is built again field by field in the order the reader expects: tag, bounds, level
    // byte, register name, pattern, style. One string follows the name, not the prefix and suffix
    // pair of the older layout.
    rewritten.writeByte(bytes[0]);
    grectangle(10, 10, 90, 20).writeTo(rewritten);
    rewritten.writeByte(1);
    gstr::emptyString.writeTo(rewritten);
    gstr("x").writeTo(rewritten);
    label(s).style.writeTo(rewritten);
    rewritten.flush();
    in.setBytes(rewritten.bytes(), rewritten.size());
    in.readByte();
    gindLabel back(s);
    EXPECT_THROW(back.receiveState(in), fsocketError);
}
