// The readers of pictures from outside: the image library file, the library's stream form on
// the link, and the pixel coding. The first byte chooses: 0 a library file (the rest is the
// file), 1 a stream (the rest is the peer's bytes), anything else coded pixels (two bytes of
// width and height, then the data). Properties: nothing allocates beyond the bounds, every
// picture asked for is drawable, what was read is written back and read again the same, and
// decoding the greedy coding of a decoded picture gives it back.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/gfileName.h"
#include "screens/gbitmapHashtable.h"
#include "fuzzInput.h"
#include "fuzzScratch.h"

namespace {
std::string path;

void checkDrawable(const gbitmapEntry* e)
{
    FUZZ_CHECK(e != nullptr);
    FUZZ_CHECK(e->isDecoded() || e->dataOffset == gbitmapEntry::builtIn);
    FUZZ_CHECK(static_cast<int64_t>(e->bitmaps.colour.pixels.size()) ==
               int64_t{e->bitmaps.colour.width} * e->bitmaps.colour.height);
}

void roundTrip(const gbitmapHashtable& library)
{
    gmemoryStream out;
    library.transmitState(out);
    out.flush();
    gmemoryStream in;
    in.setBytes(out.bytes(), out.size());
    gbitmapHashtable back;
    back.receiveState(in);
    FUZZ_CHECK(in.readPosition() == out.size());
    FUZZ_CHECK(back.countLoadedImages() == library.countLoadedImages());
}

void libraryFile(const uint8_t* data, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(fwrite(data, 1, size, f) == size);
    fclose(f);
    gbitmapHashtable library;
    FUZZ_CHECK(library.openFile(0) == 1);
    for (const gstr& name : library.names())
        checkDrawable(library.getBitmap(name));
    checkDrawable(library.getBitmap(gstr("inconnue")));
    library.closeFile();
    roundTrip(library);
}

void libraryStream(const uint8_t* data, size_t size)
{
    gmemoryStream in;
    in.setBytes(data, size);
    gbitmapHashtable library;
    try {
        library.receiveState(in);
    } catch (fsocketError) {
        return;
    }
    checkDrawable(library.defaultPicture());
    roundTrip(library);
}

void pixels(fuzzInput& in, const uint8_t* data, size_t size)
{
    const int32_t width = in.byte(), height = in.byte();
    const size_t used = 3;
    if (size < used)
        return;
    gimageBitmaps first;
    if (!buildBitmapFromData(first, width, height, data + used, static_cast<uint32_t>(size - used)))
        return;
    const std::string coded = encodeBitmapData(first);
    FUZZ_CHECK(coded.size() <= size - used);
    gimageBitmaps second;
    FUZZ_CHECK(buildBitmapFromData(second, width, height, reinterpret_cast<const uint8_t*>(coded.data()),
                                   static_cast<uint32_t>(coded.size())) == 1);
    FUZZ_CHECK(first.bits == second.bits);
    FUZZ_CHECK((first.mask == nullptr) == (second.mask == nullptr));
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    path = fuzzScratchFile("imageLibrary");
    setImageLibraryPath(gfileName(gstr(path.c_str())));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInput in(data, size);
    const uint8_t mode = in.byte();
    if (size == 0)
        return 0;
    if (mode == 0)
        libraryFile(data + 1, size - 1);
    else if (mode == 1)
        libraryStream(data + 1, size - 1);
    else
        pixels(in, data, size);
    return 0;
}
