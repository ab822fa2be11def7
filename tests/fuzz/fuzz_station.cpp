// A whole station, opened and closed as the console does: the file is read, the station's
// services start (the request queue, the programs that run at start-up, their timers and
// schedules), the programs run for a moment, and the close stops everything before the model
// is destroyed. A station with a PORT block is set aside: serial devices are not fuzzed here.
//
// Nothing may wait for a person: every question is answered at once (Cancel, No). Programs are
// bounded by the close: asked to end, then forced after a few milliseconds.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/gstr.h"
#include "definition/gstationState.h"
#include "fuzzInput.h"
#include "platform/messagebox.h"
#include "script/sclThreadTask.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"

namespace {
std::string folder;
std::string path;

// Answers every question as a person who declines would, at once.
class decliningPresenter : public messagePresenter {
public:
    messageAnswer show(const char*, uint32_t style) override
    {
        switch (style & messageStyle::buttonsMask) {
        case messageStyle::ok: return messageAnswer::ok;
        case messageStyle::yesNo: return messageAnswer::no;
        case messageStyle::abortRetryIgnore: return messageAnswer::abort;
        default: return messageAnswer::cancel;
        }
    }
};

// Whether a line's first word (after blanks) is PORT, in any letter case.
bool holdsPortBlock(const uint8_t* data, size_t size)
{
    size_t i = 0;
    while (i < size) {
        while (i < size && (data[i] == ' ' || data[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < size && data[i] != ' ' && data[i] != '\t' && data[i] != '\r' && data[i] != '\n')
            ++i;
        if (i - start == 4 && std::toupper(data[start]) == 'P' && std::toupper(data[start + 1]) == 'O' &&
            std::toupper(data[start + 2]) == 'R' && std::toupper(data[start + 3]) == 'T')
            return true;
        while (i < size && data[i] != '\n')
            ++i;
        ++i;
    }
    return false;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The file is rewritten for every input, in memory where the system offers it; the
    // settings that objects store while the station is open stay beside it, not the user's.
    char name[] = "/dev/shm/fuzz_station-XXXXXX";
    if (!mkdtemp(name)) {
        std::strcpy(name, "/tmp/fuzz_station-XXXXXX");
        if (!mkdtemp(name))
            abort();
    }
    folder = name;
    path = folder + "/station.stn";
    setenv("MORVIK_CONFIG_DIR", (folder + "/config").c_str(), 1);
    atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    static decliningPresenter presenter;
    messagePresenter::install(&presenter);
    // A program that does not end when asked is forced soon; one that outlives the force is
    // a finding, hence the generous second bound.
    sclThreadTask::endTasksBound = gtimeout(5);
    sclThreadTask::forceBound = gtimeout(5000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (holdsPortBlock(data, size))
        return -1;
    FILE* f = fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(fwrite(data, 1, size, f) == size);
    fclose(f);

    int result = openStationFile(gstr(path.c_str()));
    FUZZ_CHECK(result >= 0 && result <= 14);
    FUZZ_CHECK(result != stationResult::cannotOpen);
    if (result == stationResult::opened) {
        FUZZ_CHECK(gstationIsOpen == 1);
        // The programs started at the opening get a moment to run, or to end by themselves.
        sclThreadTask::runningTaskCount().waitForZero(gtimeout(2));
        closeStation();
        FUZZ_CHECK(gstationIsOpen == 0);
        FUZZ_CHECK(static_cast<int32_t>(sclThreadTask::runningTaskCount()) == 0);
    } else {
        FUZZ_CHECK(destroyStationModel());
    }
    return 0;
}
