#pragma once
// What the fuzz targets set up for a run: a folder of its own, so that the user's settings stay
// untouched, and the station they work on.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/grequest.h"
#include "base/gstr.h"
#include "fuzzInput.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"

// A new folder under /tmp named after the target, removed at exit; the console's settings
// (and its cache, when asked) go there. Once per run.
inline const std::string& makeRunFolder(const char* target, bool withCache)
{
    static std::string folder;
    std::string name = std::string("/tmp/") + target + "-XXXXXX";
    if (!mkdtemp(name.data()))
        abort();
    folder = name;
    setenv("MORVIK_CONFIG_DIR", (folder + "/config").c_str(), 1);
    if (withCache)
        setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
    atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return folder;
}

// The station text written into the folder and opened for the rest of the run.
inline void openRunStation(const std::string& folder, const char* text)
{
    const std::string path = folder + "/station.stn";
    FILE* f = fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(fwrite(text, 1, std::strlen(text), f) == std::strlen(text));
    fclose(f);
    FUZZ_CHECK(openStationFile(gstr(path.c_str())) == stationResult::opened);
    // The station's threads (its remote-value connections among them) end before the objects
    // they use are destroyed at exit.
    atexit(closeStation);
}

// Waits until what the request queue holds has run: an empty request queued after it has.
inline void drainRequestQueue()
{
    struct nothing : grequest {
        void execute() override {}
    };
    FUZZ_CHECK((new nothing)->queue(grequestWait::senderWaits) == grequestResult::ran);
}
