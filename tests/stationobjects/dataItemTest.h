#pragma once
// What the tests of the register items of a data request share: the keyword lines they are fed,
// a register table emptied after each test, and the text an item appends.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "definition/gdataItem.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gqlbusRequest.h"
#include "registers/gregisterTable.h"

struct dataItemLine {
    int32_t token;
    const char* value;
};

class dataItemTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        gregisterTable.deleteAllEntries();
        undefinedReferenceCount = 0;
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
