// The keyword line reader of station files: any file is read line by line to its end, each
// line a keyword with its value, a blank or comment line, or an unknown word.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "base/gfile.h"
#include "base/gfileName.h"
#include "definition/glexicon.h"
#include "fuzzInput.h"
#include "fuzzScratch.h"

namespace {
std::string path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    path = fuzzScratchFile("lexicon");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(fwrite(data, 1, size, f) == size);
    fclose(f);

    gfile file;
    FUZZ_CHECK(file.open(gfileName(path.c_str()), gfile::modeRead, 0, 0) == 1);
    int32_t token = -1;
    gstr value;
    // Every call consumes at least a line, or at least a word of an unknown line.
    for (size_t calls = 0;; ++calls) {
        FUZZ_CHECK(calls <= size + 1);
        int r = readDefinitionKeyword(file, token, value);
        FUZZ_CHECK(r >= 0 && r <= 3);
        if (r == 1)
            break;
        if (r == 0) {
            FUZZ_CHECK(token >= 0 && token < definitionKeywordCount);
            FUZZ_CHECK(!value.isNull());
        }
        if (r == 3) {
            // The station reader skips the rest of an unknown line.
            file.skipUntil('\n', nullptr, true);
        }
    }
    return 0;
}
