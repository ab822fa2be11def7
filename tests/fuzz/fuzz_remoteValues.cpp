// What another computer sends on a remote-value connection: messages of a code byte, a register
// name and, for a value, the register kind's value form, read from any bytes into the NETWORK2
// sources of an open station (one of each kind, two bistate sources of one register, and a
// digital one that follows a bistate name). Every message either reaches its sources or throws
// one of the stream's errors; nothing else may happen, whatever the bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/gstr.h"
#include "fuzzRun.h"
#include "network/gremoteStation.h"
#include "network/gremoteValueConnections.h"
#include "station/gstationReader.h"

namespace {
const char* const station = R"(BISTATE_REG B
    SOURCE NETWORK2
        ADDRESS 127.0.0.1
        REGISTER X
    END
END
BISTATE_REG B2
    SOURCE NETWORK2
        ADDRESS 127.0.0.1
        REGISTER X
    END
END
DIGITAL_REG D
    LEVEL NONE
    AUTO_MASK YES
    SOURCE NETWORK2
        ADDRESS 127.0.0.1
        REGISTER Y
    END
END
DIGITAL_REG E
    LEVEL NONE
    SOURCE NETWORK2
        ADDRESS 127.0.0.1
        REGISTER Z
    END
END
BISTATE_REG F
    SOURCE NETWORK2
        ADDRESS 127.0.0.1
        REGISTER Z
    END
END
ANALOG_REG A
    LEVEL NONE
    ELEMENTS 3
    SOURCE NETWORK2
        ADDRESS 127.0.0.1
        REGISTER W
    END
END
STRING_REG S
    LEVEL NONE
    SOURCE NETWORK2
        ADDRESS 127.0.0.1
        REGISTER V
    END
END
)";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Open for the whole run: the request queue applies what the sources read.
    openRunStation(makeRunFolder("fuzz_remoteValues", false), station);
    FUZZ_CHECK(listRemoteValueConnections().size() == 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gremoteStation& connection = *listRemoteValueConnections().front();
    gmemoryStream stream;
    stream.setBytes(data, size);
    try {
        for (;;) {
            const int32_t code = stream.readByte();
            gstr name;
            name.readFrom(stream, gbadData::throws);
            receiveRemoteValueUpdate(connection, code, name, stream);
        }
    } catch (fsocketError e) {
        FUZZ_CHECK(e == fsocketError::badData || e == fsocketError::endOfFile);
    }
    FUZZ_CHECK(stream.readPosition() <= size);
    // What the sources queued has run before the next input.
    drainRequestQueue();
    return 0;
}
