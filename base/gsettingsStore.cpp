#include "base/gsettingsStore.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include "base/gjournalSink.h"
#include "base/gregistryKey.h"
#include "base/gsyncObjects.h"
#include "platform/clock.h"
#include "platform/errortext.h"
#include "platform/registry.h"
#include "platform/textcodec.h"

namespace {
enum : int {
    textStoreWaiting = 60670,
    textStoreReadAfterWait = 60671,
    textStoreGivenUp = 60672,
    textStoreNoticeUnread = 60673,
    textStoreNoticeReadable = 60674,
    textStoreReadableAgain = 60675,
    textStoreHeldByAnother = 60679,
};

// How often the wait, and then the status bar, look at the store again (one clock).
constexpr uint32_t storeLookEveryMs = 500;
constexpr uint32_t noticeLookEveryMs = 10000;

struct storeAtStart {
    std::atomic<int> unread{0};
    // The status bar's look: user-interface thread alone.
    bool readableAgain = false;
    uint32_t lastLook = 0;
};

storeAtStart& atStart()
{
    static storeAtStart state;
    return state;
}

gstr wholeNumber(uint32_t n)
{
    gstr text;
    text.appendUnsigned(n);
    return text;
}

// Why the store cannot be read, as the operator reads it.
gstr storeReason(int error)
{
    if (error == EBUSY)
        return gstr::loaded(textStoreHeldByAnother);
    return gstr(systemErrorTextCp1252(error).c_str());
}

gstr storeFile() { return gstr(utf8ToCp1252(registryHiveFile(registryHive::machine)).c_str()); }

// Said once for the process: on the standard error stream before the journal opens, and held
// for it.
void tellOnce(const gstr& line, const char* occasion) { journalSettingRefusal(storeFile(), gstr(occasion), line); }

// A store that waiting may give back: another program's lock ends, a full disk is cleared.
bool mayComeBack(int error) { return error == EBUSY || error == ENOSPC || error == EIO; }
}

bool waitForSettingsStore(const std::function<bool()>& stop, uint32_t boundMs)
{
    storeAtStart& state = atStart();
    state.unread = 0;
    state.readableAgain = false;
    int error = registryReadable();
    if (error == 0)
        return true;
    const gstr reason = storeReason(error);
    if (mayComeBack(error)) {
        gstr waiting;
        waiting.appendFormat(gstr::loaded(textStoreWaiting), storeFile(), reason, wholeNumber(boundMs / 1000));
        std::fprintf(stderr, "morvik: %s\n", cp1252ToUtf8(waiting.c_str()).c_str());
        std::fflush(stderr);
        const uint32_t start = getTickCount();
        uint32_t lastLook = start;
        gevent never;
        for (;;) {
            if (stop())
                return false;
            const uint32_t now = getTickCount();
            if (now - start >= boundMs)
                break;
            if (now - lastLook >= storeLookEveryMs) {
                lastLook = now;
                error = registryReadable();
                if (error == 0) {
                    gstr read;
                    read.appendFormat(gstr::loaded(textStoreReadAfterWait), wholeNumber((now - start + 999) / 1000), reason);
                    tellOnce(read, "read after a wait");
                    return true;
                }
                continue;
            }
            // Events are handled meanwhile; a clock that a test moves is looked at often.
            const uint32_t untilLook = storeLookEveryMs - (now - lastLook);
            never.wait(gtimeout(std::min({untilLook, boundMs - (now - start), gclock::current().longestBlindWait()})));
        }
    }
    state.unread = error;
    state.lastLook = getTickCount();
    gstr givenUp;
    givenUp.appendFormat(gstr::loaded(textStoreGivenUp), storeFile(), storeReason(error));
    tellOnce(givenUp, "given up");
    return false;
}

int settingsUnreadAtStart() { return atStart().unread.load(); }

gstr settingsStoreNotice()
{
    storeAtStart& state = atStart();
    const int unread = state.unread.load();
    gstr notice("");
    if (unread == 0)
        return notice;
    const uint32_t now = getTickCount();
    if (!state.readableAgain && now - state.lastLook >= noticeLookEveryMs) {
        state.lastLook = now;
        if (registryReadable() == 0) {
            state.readableAgain = true;
            writeJournalEntry(gstr::loaded(textStoreReadableAgain), journalFaultKind);
        }
    }
    if (state.readableAgain)
        notice = gstr::loaded(textStoreNoticeReadable);
    else
        notice.appendFormat(gstr::loaded(textStoreNoticeUnread), storeReason(unread));
    return notice;
}

void forgetSettingsStoreWait()
{
    storeAtStart& state = atStart();
    state.unread = 0;
    state.readableAgain = false;
    state.lastLook = 0;
}
