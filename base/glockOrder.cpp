/*
 * Turns a lock rank into the spelling of its enumerator, for the messages of the lock-order
 * checks. It is one switch over constants: it keeps no state, takes no lock and allocates nothing,
 * so it can run while the caller holds locks of any rank. The returned text is a string literal,
 * which lives as long as the program and must not be freed.
 */
#include "base/glockOrder.h"

const char* glockRankName(glockRank rank)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point at
    // a rank added to the enum but not here. Two listed ranks given the same number would not
    // compile, as their case labels would collide.
    switch (rank) {
    case glockRank::busPortControl: return "busPortControl";
    case glockRank::bus: return "bus";
    case glockRank::delayTimerControl: return "delayTimerControl";
    case glockRank::blinkControl: return "blinkControl";
    case glockRank::stationImageDigest: return "stationImageDigest";
    // Ranks are not consecutive: stationLock is 7 and the case before it is 5. A table indexed by
    // rank would therefore need entries for the gaps.
    case glockRank::stationLock: return "stationLock";
    case glockRank::remoteValueConnections: return "remoteValueConnections";
    case glockRank::serverStartStop: return "serverStartStop";
    case glockRank::remoteCommands: return "remoteCommands";
    case glockRank::listener: return "listener";
    case glockRank::signOn: return "signOn";
    case glockRank::intervalTimers: return "intervalTimers";
    case glockRank::serialPort: return "serialPort";
    case glockRank::portHolds: return "portHolds";
    case glockRank::sessionRegistry: return "sessionRegistry";
    case glockRank::grandSummaries: return "grandSummaries";
    case glockRank::registerSubscribers: return "registerSubscribers";
    case glockRank::remoteCaller: return "remoteCaller";
    case glockRank::linkRequest: return "linkRequest";
    case glockRank::connection: return "connection";
    case glockRank::station: return "station";
    case glockRank::remoteLinks: return "remoteLinks";
    case glockRank::remoteStations: return "remoteStations";
    case glockRank::networkRegisterLinks: return "networkRegisterLinks";
    case glockRank::pendingRequests: return "pendingRequests";
    // Kept distinct from "signOn": that rank is 30 and this one 80, so a message shows which of
    // the two sign-on locks was met.
    case glockRank::stationSignOn: return "stationSignOn";
    case glockRank::runtimeDialogs: return "runtimeDialogs";
    case glockRank::remotePrograms: return "remotePrograms";
    case glockRank::sessionKey: return "sessionKey";
    case glockRank::rememberedUser: return "rememberedUser";
    case glockRank::relayedDialogs: return "relayedDialogs";
    case glockRank::answerWriters: return "answerWriters";
    case glockRank::deadlineWatch: return "deadlineWatch";
    case glockRank::outbox: return "outbox";
    case glockRank::delayedStates: return "delayedStates";
    case glockRank::blinkList: return "blinkList";
    case glockRank::alarmLists: return "alarmLists";
    case glockRank::screenPrograms: return "screenPrograms";
    case glockRank::pingSources: return "pingSources";
    case glockRank::hostProbe: return "hostProbe";
    case glockRank::remoteRegisterSource: return "remoteRegisterSource";
    case glockRank::imageLibrary: return "imageLibrary";
    case glockRank::deviceCommand: return "deviceCommand";
    case glockRank::deviceLeaves: return "deviceLeaves";
    case glockRank::parameterLeaf: return "parameterLeaf";
    case glockRank::storedValueChain: return "storedValueChain";
    case glockRank::storedValueKnown: return "storedValueKnown";
    case glockRank::stationParameter: return "stationParameter";
    case glockRank::registerSupplement: return "registerSupplement";
    case glockRank::registerData: return "registerData";
    case glockRank::screenAreas: return "screenAreas";
    case glockRank::programIndex: return "programIndex";
    case glockRank::taskCpuTime: return "taskCpuTime";
    case glockRank::sessionTimerHost: return "sessionTimerHost";
    case glockRank::signOnGuard: return "signOnGuard";
    case glockRank::unknownNames: return "unknownNames";
    case glockRank::journalQueue: return "journalQueue";
    // With this lock (160) held, journalPrinter (162) may still be taken, but journalQueue (158)
    // would be out of order.
    case glockRank::journal: return "journal";
    case glockRank::journalPrinter: return "journalPrinter";
    case glockRank::requestQueue: return "requestQueue";
    case glockRank::threadCounter: return "threadCounter";
    case glockRank::windowLinkBinding: return "windowLinkBinding";
    case glockRank::windowLinkPending: return "windowLinkPending";
    }
    // Reached by a number without an enumerator, such as 6 cast to glockRank, which the enum's
    // fixed int32_t type can hold. The caller then still gets printable text, not a null pointer.
    return "unknown";
}
