// The calls of other computers that run programs here, from any bytes: the call of a remote
// command (connection kind 3, after the versions) followed by the answers its peer gives, or a
// run of remote requests (kind 4, or kind 5 with its byte between two requests), over a small
// station whose programs end at once. The session's answers go nowhere. Each run ends by
// throwing one of the stream's errors (the bytes run out, or the session refuses them), or,
// for kind 3, with the unknown program's byte 0; nothing else may happen. Run with
// -malloc_limit_mb: no count or length from the peer may allocate beyond what the protocol
// allows.
#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "fuzzRun.h"
#include "network/gnetworkSecurity.h"
#include "network/glinkSession.h"
#include "script/sclRemoteCommandTask.h"
#include "script/sclThreadTask.h"
#include "support/peerBytes.h"

namespace {

const char* const station = R"stn(PROGRAM P
    CODE "10 A = 1"
END
PROGRAM R
    CODE "10 RTSSEND RTSPRM$(0)"
    CODE "20 RTSERROR RTSPRM$(300)"
END
PROGRAM V
    CODE "10 SETPVAR \"X$\", \"a\""
    CODE "20 PRINT PVAR$(\"Y$\")"
END
)stn";

bool isStreamError(fsocketError e) { return e == fsocketError::badData || e == fsocketError::endOfFile; }

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    openRunStation(makeRunFolder("fuzz_remoteRequests", false), station);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    peerBytes peer(data + 1, size - 1);
    AllowRtsRequests = (choice & 4) ? 0 : 1;
    // Without a handshake nobody signed on: where every kind must, every call is refused.
    AuthenticateAllKinds = (choice & 16) ? 1 : 0;
    {
        glinkSession session(peer);
        try {
            if (choice & 1) {
                // A peer that knows every script error, or one that knows the old ones only.
                peer.version = (choice & 8) ? 509 : gbyteStream::ownVersion;
                if (session.startRemoteCommand())
                    session.serveRequests(glinkSession::requestMode::remoteCommand);
            } else {
                peer.version = (choice & 2) ? severalRtsRequestsMark : oneRtsRequestMark;
                session.state = gregisterLinkSession::loggedOn;
                for (bool first = true;; first = false) {
                    if (!first)
                        peer.readByte();
                    session.handleRtsRequest();
                }
            }
        } catch (fsocketError e) {
            FUZZ_CHECK(isStreamError(e));
        }
    }
    // The session's end failed what its tasks still asked and waited for them.
    FUZZ_CHECK(sclThreadTask::runningTaskCount().waitForZero(gtimeout(10000)));
    AllowRtsRequests = 0;
    return 0;
}
