#include "base/glockOrder.h"

const char* glockRankName(glockRank rank)
{
    switch (rank) {
    case glockRank::stationImageDigest: return "stationImageDigest";
    case glockRank::serverStartStop: return "serverStartStop";
    case glockRank::listener: return "listener";
    case glockRank::signOn: return "signOn";
    case glockRank::sessionRegistry: return "sessionRegistry";
    case glockRank::registerSubscribers: return "registerSubscribers";
    case glockRank::remoteCaller: return "remoteCaller";
    case glockRank::connection: return "connection";
    case glockRank::station: return "station";
    case glockRank::remoteLinks: return "remoteLinks";
    case glockRank::pendingRequests: return "pendingRequests";
    case glockRank::stationSignOn: return "stationSignOn";
    case glockRank::runtimeDialogs: return "runtimeDialogs";
    case glockRank::remotePrograms: return "remotePrograms";
    case glockRank::sessionKey: return "sessionKey";
    case glockRank::rememberedUser: return "rememberedUser";
    case glockRank::relayedDialogs: return "relayedDialogs";
    case glockRank::answerWriters: return "answerWriters";
    case glockRank::deadlineWatch: return "deadlineWatch";
    case glockRank::outbox: return "outbox";
    }
    return "unknown";
}
