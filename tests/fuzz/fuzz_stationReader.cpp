// The station file reader: any file is read into the station model, which answers one of the
// numbered results and is then destroyed whole, whatever the read left half built.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "base/gstr.h"
#include "fuzzInput.h"
#include "fuzzScratch.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"

namespace {
std::string path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    path = fuzzScratchFile("stationReader");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(fwrite(data, 1, size, f) == size);
    fclose(f);

    int result = readStationFile(gstr(path.c_str()));
    FUZZ_CHECK(result >= 0 && result <= 14);
    FUZZ_CHECK(destroyStationModel());
    return 0;
}
