#pragma once
// What the tests of the register items of a data request share: the keyword lines they are fed,
// a register table emptied after each test, the answers of items to their lines, and the text an
// item appends.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "definition/gdataItem.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gqlbusRequest.h"
#include "registers/gregisterTable.h"
#include "registers/gdataItemFactory.h"

struct dataItemLine {
    int32_t token;
    const char* value;
};

class dataItemTest : public ::testing::Test {
protected:
    // The item of the type word fed the lines answers the last one so.
    struct keywordCase {
        const char* what;
        int32_t word;
        std::vector<dataItemLine> lines;
        int answer;
    };

    void TearDown() override
    {
        gregisterTable.deleteAllEntries();
        undefinedReferenceCount = 0;
    }

    // The answer to the last of the lines.
    static int feed(gparseObject& item, const std::vector<dataItemLine>& lines)
    {
        int last = setter::accepted;
        for (const dataItemLine& l : lines)
            last = item.parseAttribute(l.token, gstr(l.value));
        return last;
    }

    template <size_t count>
    static void expectAnswers(const keywordCase (&cases)[count])
    {
        for (const keywordCase& c : cases) {
            std::unique_ptr<gdataItem> item = createDataItem(c.word);
            ASSERT_NE(nullptr, item) << c.what;
            EXPECT_EQ(c.answer, feed(*item, c.lines)) << c.what;
        }
    }

    static std::string text(gdataItem& item)
    {
        gqlbusRequest request;
        gstr out;
        out.setLength(0);
        item.appendTo(request, out);
        return std::string(out.c_str(), static_cast<size_t>(out.length));
    }
};
