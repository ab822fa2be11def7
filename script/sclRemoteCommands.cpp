/*
 * Holds the link service in one atomic pointer, without owning or deleting it.
 */
#include "script/sclRemoteCommands.h"

#include <atomic>

namespace {
std::atomic<sclRemoteCommands*> service{nullptr};
}

sclRemoteCommands* sclRemoteCommands::installed() { return service.load(); }

void sclRemoteCommands::install(sclRemoteCommands* s) { service.store(s); }
