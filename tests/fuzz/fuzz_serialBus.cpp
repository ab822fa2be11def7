// The serial-bus device service: any bytes, cut into frames by a port's reader, answered by its
// dispatcher over an open station whose REQUEST blocks hold every parameter and DATA item
// kind; or any text read as a port's CommSettings. The port has no device: replies are built
// and dropped. The first byte chooses.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/gstr.h"
#include "drivers/gqlbusCommand.h"
#include "drivers/gbusPortSettings.h"
#include "drivers/gqlbusFrameReader.h"
#include "drivers/gqlbusPort.h"
#include "drivers/gqlbusPorts.h"
#include "fuzzInput.h"
#include "platform/messagebox.h"
#include "script/sclThreadTask.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"

namespace {
// Lives at namespace scope because the exit handler, a lambda without captures, still needs it. It
// is constructed before that handler is registered, so it is destroyed only after the handler has
// run.
std::string folder;
// One port serves all inputs of the process. It is made once the station is open and deleted
// before the station closes.
gqlbusPort* port = nullptr;

// An array, not a pointer, so that sizeof gives the length to write. The registers and programs
// stand before the REQUEST blocks that name them.
const char station[] = R"(BISTATE_REG B
END
DIGITAL_REG D
END
ANALOG_REG R
END
STRING_REG S
END
PROGRAM P
    SHOW_ALWAYS YES
    CODE "10 QLBUSREPLY \"OK\""
END
PROGRAM V
    CODE "10 RESULT$ = \"V\""
END
REQUEST BITS
    OPCODE B
    PARAMETERS AB, C
    TYPE COMMAND
        PARAMETER BIT FIELD
            VARIABLE 0, B0%
            VARIABLE 5, B5%
        END
        PARAMETER BOOLEAN
            VARIABLE F%
            TRUE ON
            FALSE OFF
        END
        PROGRAM P
    END
END
REQUEST NOMBRES
    OPCODE N
    TYPE COMMAND
        PARAMETER NUMBER
            VARIABLE N
            FORMAT 10, SIGNED, YES, 5
            FACTOR 0.1
        END
        PARAMETER NUMBER
            VARIABLE H
            FORMAT 16
        END
        PARAMETER STRING
            VARIABLE T$
            PATTERN "[A-Z]*;"
        END
        PARAMETER STRINGS
            VARIABLE M
            STRING 1, AUTO
            STRING 2, MAN
        END
        PROGRAM P
    END
END
REQUEST LECTURE
    OPCODE L
    PARAMETERS X, "", Y
    TYPE QUERY
        DATA BIT FIELD
            REGISTER 0, B
            MASK 3
            SUBSTITUTE_BITS 0, 4
        END
        DATA FIXED STRING
            STRING "12"
        END
        DATA STRING
            REGISTER S
            FORMAT "*", 6, RIGHT
        END
        DATA REGISTER STATUS
            REGISTER B
            ON_STRING ON
            OFF_STRING OFF
            ERROR_STRING ""
            MASKED_STRING M
        END
        DATA ANALOG NUMBER
            REGISTER R, ALL
            FORMAT UNSIGNED, 0
            ERROR_STRING "ERR"
        END
        DATA DIGITAL NUMBER
            REGISTER D
            FORMAT 16, 4
        END
        DATA DIGITAL STRINGS
            REGISTER D
            VALUE_STRING 0, "ZERO"
            DEFAULT_STRING "AUTRE"
        END
        DATA PROCESSOR
            PROGRAM V
        END
    END
END
)";

// Nobody is there to answer, so show() returns at once with the least committal answer the buttons
// offer.
class decliningPresenter : public messagePresenter {
public:
    messageAnswer show(const char*, uint32_t style) override
    {
        // The style is masked first because only its button bits decide the answer; a set of
        // buttons not listed here gets cancel.
        switch (style & messageStyle::buttonsMask) {
        case messageStyle::ok: return messageAnswer::ok;
        case messageStyle::yesNo: return messageAnswer::no;
        default: return messageAnswer::cancel;
        }
    }
};
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A writable array, since mkdtemp puts the final name over the X's in place.
    char name[] = "/tmp/fuzz_serialBus-XXXXXX";
    if (!mkdtemp(name))
        abort();
    folder = name;
    setenv("MORVIK_CONFIG_DIR", (folder + "/config").c_str(), 1);
    static decliningPresenter presenter;
    messagePresenter::install(&presenter);
    const std::string path = folder + "/bus.stn";
    FILE* f = fopen(path.c_str(), "wb");
    // The terminating NUL of the literal is left out of the file.
    if (!f || fwrite(station, 1, sizeof station - 1, f) != sizeof station - 1)
        abort();
    // Closing flushes the buffered text, which must be on disk before the station is opened from
    // the same path.
    fclose(f);
    if (openStationFile(gstr(path.c_str())) != stationResult::opened) {
        fprintf(stderr, "fuzz_serialBus: the station does not open: line %d\n", lastStationReadFault().line);
        abort();
    }
    // A program that never answers holds one input for this long at most.
    gqlbusCommand::answerBound = gtimeout(200);
    port = new gqlbusPort(gstr((folder + "/no-device").c_str()));
    // The order matters: the port goes first, then the station, then the folder. The error_code
    // overload keeps a failed removal from throwing out of an exit handler, which would terminate
    // the process.
    atexit([] {
        delete port;
        closeStation();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInput in(data, size);
    // An odd first byte selects the settings text, an even one the frames: '1' (0x31) parses
    // settings, '0' (0x30) feeds the reader.
    if (in.byte() & 1) {
        gbusPortSettings s;
        const std::string text = in.rest();
        if (parseCommSettings(gstr(text.data(), static_cast<int32_t>(text.size())), s)) {
            gbusPortSettings back;
            // The parsed values are compared, not the texts, so a accepted text may be formatted
            // differently as long as it reads back equal.
            FUZZ_CHECK(parseCommSettings(formatCommSettings(s), back) && back == s);
        }
        return 0;
    }
    // A new reader for each input, so a frame cut short by the end of one input cannot continue in
    // the next.
    gqlbusFrameReader reader('0');
    // One input may complete several frames, each dispatched before the next byte is taken. The
    // cast keeps a byte such as 0xFF at 255 where char is signed.
    for (char c : in.rest())
        if (reader.take(static_cast<uint8_t>(c))) {
            FUZZ_CHECK(reader.payload().length <= gqlbusFrameReader::maxPayload);
            port->dispatch(reader.payload());
        }
    return 0;
}
