#pragma once
// A block of a station file read as the station reader reads it: the lines written to a file
// of the folder, then each keyword through the station file's keyword reader into the object.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/gfile.h"
#include "definition/glexicon.h"
#include "definition/gparseObject.h"
#include "support/tempdir.h"

// The object's first answer other than "accepted" (complete at its END), or "accepted" when
// the lines end first. A line the keyword reader does not know fails the test and is passed.
inline int feedKeywords(gparseObject& object, const std::string& lines, const tempDir& folder)
{
    static int fileCount = 0;
    const std::string path = folder.write("block" + std::to_string(++fileCount) + ".stn", lines);
    gfile file;
    EXPECT_EQ(1, file.open(gfileName(path.c_str()), gfile::modeRead, 0, 0));
    int32_t token = -1;
    gstr value;
    for (;;) {
        const int read = readDefinitionKeyword(file, token, value);
        if (read == 1)
            return setter::accepted;
        if (read != 0) {
            EXPECT_EQ(2, read) << "a line the keyword reader does not know";
            continue;
        }
        const int answer = object.parseAttribute(token, value);
        if (answer != setter::accepted)
            return answer;
    }
}
