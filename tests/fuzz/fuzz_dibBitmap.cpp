// The splash picture's reader: any bytes as a bitmap file. Properties: the file is refused or
// loaded, never read beyond; a loaded picture has a pixel for each place, and a refused file
// leaves the picture that was there before.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include "resources/dibResources.h"
#include "screens/gdibBitmap.h"
#include "fuzzInput.h"
#include "fuzzScratch.h"

namespace {
std::string path;
std::vector<uint8_t> earlier; // a small picture, there before each file
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    path = fuzzScratchFile("dibBitmap");
    earlier = packBitmap(2, 3, {}, std::vector<uint8_t>(6, 1), false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(fwrite(data, 1, size, f) == size);
    fclose(f);
    gdibBitmap picture;
    FUZZ_CHECK(picture.loadPacked(earlier.data(), earlier.size()));
    if (picture.loadFile(path)) {
        FUZZ_CHECK(picture.width() > 0 && picture.width() <= gdibBitmap::maxSide);
        FUZZ_CHECK(picture.height() > 0 && picture.height() <= gdibBitmap::maxSide);
        FUZZ_CHECK(picture.bitmap().pixels.size() == size_t(picture.width()) * size_t(picture.height()));
    } else {
        FUZZ_CHECK(picture.width() == 2 && picture.height() == 3);
    }
    return 0;
}
