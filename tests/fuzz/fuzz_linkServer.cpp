// What another computer sends to this console's link server once a session is open, from any
// bytes. The first byte picks the service: the request loop of a viewer or of a remote
// command's peer, or a remote-value peer's watch list, over a small station with screen
// programs, an acknowledgeable screen and registers of every kind. The session's answers go
// nowhere. Each run ends by throwing one of the stream's errors (the bytes run out, or the
// session refuses them); nothing else may happen. Run with -malloc_limit_mb: no length from
// the peer may allocate beyond what the protocol allows.
#include <atomic>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "fuzzRun.h"
#include "network/gnetworkSecurity.h"
#include "network/glinkSession.h"
#include "network/gsignOn.h"
#include "network/guser.h"
#include "platform/clock.h"
#include "script/sclThreadTask.h"
#include "support/peerBytes.h"

namespace {

const char* const station = R"(BISTATE_REG B
    LEVEL ALARM
END
DIGITAL_REG D
    LEVEL NONE
END
ANALOG_REG A
    LEVEL NONE
    ELEMENTS 2
END
STRING_REG S
    LEVEL NONE
END
BISTATE_REG L
    LOCAL YES
END
PROGRAM P
    SHOW_ALWAYS YES
    CODE "10 A = 1"
END
PROGRAM Q
    CODE "10 A = 1"
END
SCREEN Vue
    BOUNDS 0,0,199,99
    BISTATE_IND RECTANGLE
        BOUNDS 10,10,19,19
        REGISTER B
        OFF_STATE
            LINE_STYLE SOLID, 1, 00-00-00
            FILL_STYLE COLOR, 00-C0-00
        END
        ON_STATE
            LINE_STYLE SOLID, 1, 00-00-00
            FILL_STYLE COLOR, FF-00-00
        END
    END
    CONTROL PROGRAM
        BOUNDS 50,10,90,20
        CAPTION P
        PROGRAM P
    END
    CONTROL PROGRAM
        BOUNDS 50,30,90,40
        CAPTION Q
        PROGRAM Q
    END
END
)";

// A clock whose time leaps at each look: a refused sign-on's delay has always passed, so
// guessed passwords cost the run nothing.
class leapingClock : public gclock {
public:
    uint32_t tickCount() override { return ticks += 60000; }
    gfileTime now() override { return 133000000000000000LL; }
    uint32_t longestBlindWait() override { return 10; }
    std::atomic<uint32_t> ticks{0};
};
leapingClock leapClock;

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    openRunStation(makeRunFolder("fuzz_linkServer", false), station);
    gclock::install(&leapClock);
    loadUsers(gmachineBinding());
    guser* u = new guser(false);
    u->name = gstr("Chef");
    u->level = 4;
    u->setPassword(gstr("secret"));
    userTable().enter(u);
    AllowSignOn = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    peerBytes peer(data + 1, size - 1);
    // The peer's version: the oldest that signs on in clear and names entries by strings, one
    // between, or this console's own.
    static const int32_t versions[] = {510, 513, gbyteStream::ownVersion};
    peer.version = versions[(choice >> 2) % 3];
    {
        glinkSession session(peer);
        session.state = gregisterLinkSession::loggedOn;
        if (choice & 0x10)
            session.signedOnAs(gstr());
        try {
            if (choice & 2)
                session.serveValueWatch();
            else
                session.serveRequests((choice & 1) ? glinkSession::requestMode::remoteCommand
                                                   : glinkSession::requestMode::viewer);
        } catch (fsocketError e) {
            FUZZ_CHECK(e == fsocketError::badData || e == fsocketError::endOfFile || e == fsocketError::linkEnded);
        }
        // The tasks it started end before the session goes, and its requests before the next run.
        FUZZ_CHECK(sclThreadTask::runningTaskCount().waitForZero(gtimeout(10000)));
        drainRequestQueue();
    }
    resetSignOn();
    return 0;
}
