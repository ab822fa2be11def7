// Texts of indicator states: literal and title-bearing texts, and their link forms.
#include <gtest/gtest.h>

#include "definition/gkeywordTokens.h"
#include "screenFixture.h"
#include "screens/gdrawContext.h"
#include "screens/gindTextInfo.h"
#include "screens/gshapeText.h"
#include "support/recordingContext.h"

namespace {
class textStates : public screenTest {
protected:
    // Completes the given text line with a fixed left-aligned style and END, so that a test writes
    // only the text it is about.
    gindTextInfo& info(const std::string& lines)
    {
        states.push_back(std::make_unique<gindTextInfo>());
        EXPECT_EQ(setter::complete, feed(*states.back(), lines + "STYLE COURIER, BOLD, 10, LEFT, 00-00-00\nEND\n"));
        return *states.back();
    }
    // The states are held by pointer so that the references info() has handed out stay valid when
    // the vector grows.
    std::vector<std::unique_ptr<gindTextInfo>> states;
};
}

TEST_F(textStates, TextShowsItsPercentSignsAndText2TheTitle)
{
    gregister& reg = alarmRegister("Pompe1");
    reg.title = "Pompe";

    gindTextInfo& literal = info("TEXT \"Charge 100 %\"\n");
    // In TEXT2 a single percent sign stands for the register's title and a double one for the sign
    // itself. TEXT shows its signs as they are.
    gindTextInfo& titled = info("TEXT2 \"% en marche, 100 %%\"\n");
    EXPECT_STREQ("Charge 100 %", literal.getText().c_str());
    EXPECT_STREQ(" en marche, 100 %", titled.getText().c_str()) << "no title before the register is known";
    // The answer says whether the text bears a title, not whether it has changed: a titled text
    // refreshed twice with the same title still answers 1.
    EXPECT_EQ(0, literal.refreshText(reg));
    EXPECT_EQ(1, titled.refreshText(reg));
    EXPECT_STREQ("Pompe en marche, 100 %", titled.getText().c_str());

    reg.rename(gstr("Pompe de relevage"));
    titled.refreshText(reg);
    EXPECT_STREQ("Pompe de relevage en marche, 100 %", titled.getText().c_str()) << "the current title";
    EXPECT_EQ(gfontStyle::initialFormat, titled.getTextInfo().format);
}

TEST_F(textStates, RefusedLines)
{
    struct row {
        const char* lines;
        int answer;
    } rows[] = {
        {"TEXT a\nEND\n", setter::incomplete},     {"STYLE COURIER, BOLD, 10, LEFT, 00-00-00\nEND\n", setter::incomplete},
        {"TEXT a\nTEXT2 b\n", setter::givenTwice}, {"TEXT2 a\nTEXT b\n", setter::givenTwice},
        {"TEXT a, b\n", setter::badValue},         {"STYLE COURIER, BOLD, 6, LEFT, 00-00-00\n", setter::badValue},
    };
    for (const row& r : rows) {
        // Each row needs a state of its own, because a TEXT or STYLE kept from the row before
        // would turn the answer into givenTwice.
        gindTextInfo i;
        EXPECT_EQ(r.answer, feed(i, r.lines)) << r.lines;
    }
}

TEST_F(textStates, OldPeersGetTheShownTextAndTheirTextsStayLiteral)
{
    gregister& reg = alarmRegister("P");
    reg.title = "Pompe";
    gindTextInfo& titled = info("TEXT2 \"% 100 %%\"\n");
    // The title must be in the text before it is written, since a 510 peer is sent the finished
    // text and not the pattern.
    titled.refreshText(reg);
    for (int32_t version : {510, 511}) {
        gmemoryStream out;
        out.version = version;
        titled.writeTo(out);
        out.flush();
        gstr sent;
        sent.readFrom(out, gbadData::throws);
        // Version 510 gets "Pompe 100 %", ready to show. From 511 the peer gets the pattern "% 100
        // %%" and puts the title in itself.
        EXPECT_STREQ(version == 510 ? "Pompe 100 %" : "% 100 %%", sent.c_str()) << version;

        gmemoryStream in;
        in.version = version;
        // The reader must be given the writer's version before readFrom, because the bytes alone
        // do not tell a finished text from a pattern.
        in.setBytes(out.bytes(), out.size());
        gindTextInfo back;
        back.readFrom(in);
        EXPECT_EQ(in.size(), in.readPosition());
        back.refreshText(reg);
        // Both ways end in the same shown text. Had the 510 text been read as a pattern, its
        // percent sign would have been replaced by the title.
        EXPECT_STREQ("Pompe 100 %", back.getText().c_str()) << version;
        EXPECT_EQ(version == 510 ? 0 : 1, back.refreshText(reg)) << "from 510: the title was put in there";
    }
}

TEST_F(textStates, TheTextShapeDrawsTheStateOrTheOneUnderIt)
{
    gshapeText shape;
    // The corners are given in reverse order; extent() below returns them sorted as 0,0,50,10.
    ASSERT_EQ(setter::accepted, shape.setAttribute(kwBOUNDS, gstr("50,10,0,0")));
    EXPECT_EQ(setter::givenTwice, shape.setAttribute(kwBOUNDS, gstr("0,0,1,1")));
    auto made = shape.createInfo();
    auto* blank = dynamic_cast<gindTextInfo*>(made.get());
    ASSERT_NE(nullptr, blank);
    // The empty state is right-aligned and the one under it left-aligned, so the flags of the
    // drawn text tell whose style was used.
    ASSERT_EQ(setter::complete, feed(*blank, "TEXT \"\"\nSTYLE COURIER, BOLD, 10, RIGHT, 00-00-00\nEND\n"));
    gindTextInfo& value = info("TEXT \"12 bar\"\n");
    EXPECT_EQ("0,0,50,10", text(shape.extent(value)));

    recordingContext dc;
    {
        gdrawContext context(dc);
        shape.draw(context, *blank, &value);
        shape.draw(context, value, nullptr);
    }
    std::vector<std::string> texts;
    for (const std::string& c : dc.calls)
        if (c.rfind("drawText", 0) == 0)
            texts.push_back(c);
    // The rectangle drawn in excludes its right and bottom edges, so 0,0,50,10 becomes 0,0,51,11.
    // The final 0 in the flags means left; the empty state's own style would have given 2.
    EXPECT_EQ((std::vector<std::string>{"drawText \"12 bar\" 0,0,51,11 000850", "drawText \"12 bar\" 0,0,51,11 000850"}), texts)
        << "an empty state shows the one under it, in that one's style";
}
