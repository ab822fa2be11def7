#pragma once
// The settings store as the start-up finds it. A store that another program keeps (an exclusive
// lock on settings.db) or that a full disk keeps from being read is waited for, a bounded time,
// before a setting is read: a console restarted unattended says at once on the standard error
// stream why it waits, and what the wait came to. Past the bound it starts without its
// settings, each at its safe side (base/gsettings.h; the listen address, the loopback address;
// the journal, beside the settings), and says so on the standard error stream, in the journal
// once it opens, and in the status bar until the console ends.
//
// The bound is on the one clock. Half a minute outlasts by far what holds the store in use (the
// changes of other consoles, a few milliseconds; a person's look with the sqlite3 tool, a copy)
// and keeps the station unwatched no longer than a restart costs anyway: its ports are not
// polled until the start-up ends. A store that waiting cannot open (a folder without the right
// to read it) is not waited for.
#include <cstdint>
#include <functional>

#include "base/gstr.h"

constexpr uint32_t settingsStoreWaitMs = 30000;

// User-interface thread, before the first setting is read. True once the store can be read;
// false when the console goes on without it (the bound passed, stop answered true, or the
// store cannot be opened at all). stop is asked between two looks at the store.
bool waitForSettingsStore(const std::function<bool()>& stop, uint32_t boundMs = settingsStoreWaitMs);

// The system's error that kept the settings from being read at start-up; 0 when they were read.
int settingsUnreadAtStart();

// The status bar's text while the console runs without the settings it could not read (empty
// otherwise); once the store can be read again, it asks for a restart, and the journal says so
// once. Looks at the store at most every 10 s of the one clock. User-interface thread.
gstr settingsStoreNotice();

// Forgets what the last start-up found (tests).
void forgetSettingsStoreWait();
