#include "base/plog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/gexception.h"
#include "base/glinkCode.h"
#include "base/gfile.h"
#include "base/gjournalSink.h"
#include "base/glockOrder.h"
#include "base/gregistryKey.h"
#include "base/gstrBytes.h"
#include "base/gsyncObjects.h"
#include "base/gbyteStream.h"
#include "base/gthread.h"
#include "base/plogPrinter.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "platform/messagebox.h"
#include "platform/shownText.h"
#include "platform/textcodec.h"
#include "resources/stringtable.h"

namespace {
const char kindLetters[] = "NRGYNRGBRGBCMY";
static_assert(sizeof kindLetters == plogKindCount + 1, "a letter for every entry kind");

enum : int {
    textNearlyFull = 59046,
    textLogPortFailed = 59049,
    textLinkFault = 59051,
    textEntry = 59067,
    textPeerEntry = 59068,
    textEntriesLost = 59273,
    textWriteNotice = 59274,
    textDiskStalled = 59074,
};

constexpr uint32_t nearlyFullMargin = 512;
constexpr uint32_t cutCopySize = 65536;
// The most room the entry buffer keeps between entries.
constexpr size_t keptLineRoom = 16384;
// A journal the console creates is read by its group at most, whatever the umask.
constexpr uint32_t journalPermissions = 0640;
// The known size is compared with the file's own after this many entries, so that what another
// writer added is counted within a few entries (decisions always look at the file itself).
constexpr uint32_t sizeCheckInterval = 64;
// A cut copy is "<journal>.cut." and six letters or digits, a name nobody chose beforehand.
const char cutMark[] = ".cut.";
constexpr size_t cutSuffixLength = 6;
const char cutSuffixLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// An entry handed to the writer's thread: its whole line (UTF-8).
struct queuedEntry {
    std::string line;
    // Entries the full queue refused just before this one: a line says so first.
    uint32_t refusedBefore = 0;
};

enum class writerState {
    none,      // each writer writes the file itself
    running,   // the writer's thread writes it
    stopping,  // the thread writes what waits, then ends
    abandoned, // the thread did not end within its bound: its disk holds it, and the file
};

// The entries on their way to the file. Its lock is a leaf: taken with no journal lock held,
// and nothing but the printer's is taken under it.
struct writerQueue {
    grankedMutex lock{glockRank::journalQueue};
    // The thread waits on it for entries or its stop; writers for their entries and the stop
    // for the thread's end.
    std::condition_variable changed;
    std::deque<queuedEntry> entries;
    size_t bytes = 0;
    uint64_t handedOver = 0; // entries queued so far, each numbered by the count after it
    uint64_t written = 0;    // the number of the last entry the thread wrote (or lost to the disk)
    size_t inHand = 0;       // entries the thread took and is writing
    // A wait for the disk passed writeWaitMs: nobody waits until the thread caught up.
    bool stalled = false;
    // Entries refused since the last one queued: the next one carries them, or the thread
    // writes their count once nothing else waits.
    uint32_t refused = 0;
    writerState state = writerState::none;
    bool threadRunning = false;
    std::thread::id thread;
};

struct journalState {
    gmutex mutex{glockRank::journal};
    // Opened with appending writes: each entry lands at the file's end in one write, whatever
    // another writer or a shortening did to the file meanwhile.
    std::unique_ptr<gfile> file;
    gstr path; // the open journal's full path
    // The file a cut replaces (UTF-8), settled when the journal opened: the file the journal's
    // path then led to. A cut never looks the path up again, so a link planted later is not followed.
    std::string cutTarget;
    // The journal's length as known here: counted per entry, taken from the file itself when it
    // opens, after a cut, after a failed write, every sizeCheckInterval entries and before
    // every decision that hangs on it.
    uint64_t size = 0;
    uint32_t unchecked = 0;
    std::mt19937 cutNames{std::random_device{}()};
    // The file ends inside a line (a writer died while writing it): the next line first ends it.
    bool lineOpen = false;
    // Entries that could not be written since the last one that could, and why the last one
    // could not; the first failure of a run is reported on standard error. Written under the
    // lock, read by the windows without it (they show a notice while entries are lost).
    std::atomic<uint32_t> lost{0};
    std::atomic<fileCause> lostCause{fileCause::none};
    // Entries the writer's queue refused that the file does not count yet (the windows' notice).
    std::atomic<uint32_t> refusedUnwritten{0};
    // Whether a journal is open, for readers that do not wait for the lock.
    std::atomic<bool> opened{false};
    // The bytes of the entries being written, kept from one write to the next.
    std::string lines;
    // Written under the lock; read without it where an entry's line is built.
    std::atomic<uint32_t> sizeLimit{plog::defaultSizeLimit};
    bool sizeWarning = false;
    bool warned = false;

    writerQueue queue;

    std::atomic<plogDisplay*> display{nullptr};
    std::atomic<plogLinks*> links{nullptr};
};

journalState& state()
{
    // Never destroyed: a writer's thread that its disk holds at the exit may come back while the
    // program's statics go.
    static journalState* s = new journalState;
    return *s;
}

using guard = gmutexLock;

// Faults that the base library catches reach the journal through its sink while one is open.
class journalSink : public gjournalSink {
public:
    void writeEntry(const gstr& message, plogKind kind) override
    {
        plog::write(message, kind, plogWindow::shown, plogReach::local);
    }
    void writeForwardedEntry(const gstr& message, plogKind kind) override
    {
        plog::write(message, kind, plogWindow::shown, plogReach::forwarded);
    }
};

journalSink sink;

void withdrawSink()
{
    gjournalSink* previous = gjournalSink::install(nullptr);
    if (previous != &sink)
        gjournalSink::install(previous);
}

// With the journal's lock held.
void closeJournalFile(journalState& s)
{
    if (s.file)
        withdrawSink();
    s.file.reset();
    s.opened = false;
    s.path = gstr();
    s.cutTarget.clear();
    s.size = 0;
    s.unchecked = 0;
}

plogKind knownKind(plogKind kind) { return plogKindOf(plogKindNumber(kind)); }

// The kinds the journal printer gets.
bool isPrinted(plogKind kind)
{
    return kind == plogKind::alarmEntered || kind == plogKind::alarmLeft || kind == plogKind::acknowledged ||
           kind == plogKind::maskChanged;
}

gdateTime universalNow()
{
    gdateTime t;
    t.setToSystemTime();
    return t;
}

// The time as journal lines show it: local unless "UseGMT" is set.
gdateTime shownTime(gdateTime universal)
{
    if (!useGMT.load())
        universal.toLocalTime();
    return universal;
}

gstr dateText(const gdateTime& t, int form)
{
    gstr text;
    t.format(text, form);
    return text;
}

// Every entry is one line: a line feed in a message (a peer's above all) would start a line
// that no entry began. Control bytes are shown as the backslash escapes of station files ("\n",
// "\r", "\t", "\x1B"...); every other byte, backslashes and accents included, stays as it is.
gstr oneLine(const gstr& text)
{
    int32_t i = 0;
    while (i < text.length && text.at(i) >= 0x20 && text.at(i) != 0x7F)
        ++i;
    if (i == text.length)
        return text;
    gstr shown;
    shown.append(text.data, i);
    for (; i < text.length; ++i) {
        unsigned char c = text.at(i);
        if (c < 0x20 || c == 0x7F)
            shown.appendEscapedCharacter(c);
        else
            shown.appendCharacter(static_cast<char>(c));
    }
    return shown;
}

// What a person reads of a message (the log window, the journal printer): a text of megabytes
// is shortened with its mark, in shortened, before it leaves.
const gstr& readable(const gstr& message, gstr& shortened)
{
    if (isShownWhole(static_cast<size_t>(message.length)))
        return message;
    std::string shown = shownText(std::string_view(message.data, static_cast<size_t>(message.length)));
    shortened.assign(shown.data(), static_cast<int32_t>(shown.size()));
    return shortened;
}

gstr entryText(const gdateTime& shown, int form, const gstr& message)
{
    gstr text;
    text.appendFormat(gstr::loaded(textEntry), dateText(shown, form), oneLine(message));
    return text;
}

gstr peerEntryText(const gdateTime& shown, int form, const gstr& station, const gstr& message)
{
    gstr text;
    text.appendFormat(gstr::loaded(textPeerEntry), dateText(shown, form), oneLine(station), oneLine(message));
    return text;
}

// The UTF-8 form of every Windows-1252 byte, and the form a control byte takes on a journal
// line ("\n", "\x1B"), made once: journal lines are converted byte by byte without building a
// string per entry.
struct utf8Bytes {
    char bytes[256][4];
    uint8_t length[256];
    char escaped[0x80][4];
    uint8_t escapedLength[0x80];
};

const utf8Bytes& utf8Table()
{
    static const utf8Bytes table = [] {
        utf8Bytes t{};
        for (int b = 0; b < 256; ++b) {
            char c = static_cast<char>(b);
            std::string u = cp1252ToUtf8(std::string_view(&c, 1));
            t.length[b] = static_cast<uint8_t>(std::min<size_t>(u.size(), sizeof t.bytes[b]));
            std::memcpy(t.bytes[b], u.data(), t.length[b]);
        }
        for (int b = 0; b < 0x80; ++b) {
            gstr shown;
            shown.appendEscapedCharacter(static_cast<unsigned char>(b));
            t.escapedLength[b] = static_cast<uint8_t>(std::min<size_t>(size_t(shown.length), sizeof t.escaped[b]));
            std::memcpy(t.escaped[b], shown.data, t.escapedLength[b]);
        }
        return t;
    }();
    return table;
}

// A journal line as it is built in the journal's buffer. Within its room every byte goes in;
// beyond it bytes are only counted, so that the line can end with how many it left out. A
// character's UTF-8 form and an escape go in whole or not at all. The mark of a line that left
// bytes out stands within the room too: the kept part gives way to it at the end of a character.
class journalLine {
public:
    static constexpr size_t unbounded = SIZE_MAX;

    journalLine(std::string& buffer, size_t room) : buffer(buffer), end(room == unbounded ? unbounded : buffer.size() + room)
    {
        noteEnd(buffer.size());
    }
    // Bytes of which any first part stands alone (printable ASCII).
    void appendRun(const char* bytes, size_t count)
    {
        const size_t from = buffer.size();
        if (leftOut == 0 && count <= end - buffer.size()) {
            buffer.append(bytes, count);
        } else {
            size_t taken = leftOut == 0 ? end - buffer.size() : 0;
            buffer.append(bytes, taken);
            leftOut += count - taken;
        }
        for (size_t at = std::max(from + 1, end - std::min(end, markWindow - 1)); at <= buffer.size(); ++at)
            noteEnd(at);
    }
    void appendWhole(const char* bytes, size_t count)
    {
        if (leftOut == 0 && count <= end - buffer.size()) {
            buffer.append(bytes, count);
            noteEnd(buffer.size());
        } else {
            leftOut += count;
        }
    }
    // Ends a line that left bytes out with its mark, within the room where the room holds one.
    void appendMark()
    {
        if (leftOut == 0)
            return;
        const uint64_t whole = buffer.size() + leftOut; // where the whole line would have ended
        for (size_t back = 0; back < markWindow && back <= end; ++back) {
            if ((ends & (uint64_t{1} << back)) == 0)
                continue;
            const size_t at = end - back;
            std::string mark = cp1252ToUtf8(shortenedTextMark(whole - at));
            if (at + mark.size() <= end) {
                leftOut = whole - at;
                buffer.resize(at);
                buffer += mark;
                return;
            }
        }
        buffer += cp1252ToUtf8(shortenedTextMark(leftOut));
    }
    uint64_t leftOut = 0;

private:
    // The longest mark (20 digits: 48 bytes) and the longest character or escape (4) end within
    // this many bytes of the room's end.
    static constexpr size_t markWindow = 64;

    void noteEnd(size_t at)
    {
        if (end != unbounded && at <= end && end - at < markWindow)
            ends |= uint64_t{1} << (end - at);
    }

    std::string& buffer;
    size_t end;        // the buffer's size never passes it
    uint64_t ends = 0; // bit n: a character or an escape ends n bytes before the room's end
};

// Windows-1252 bytes appended to a UTF-8 line; with oneLineOnly, control bytes are shown as
// oneLine shows them.
void appendUtf8(journalLine& out, const char* bytes, size_t count, bool oneLineOnly)
{
    const utf8Bytes& table = utf8Table();
    size_t run = 0;
    for (size_t i = 0; i < count; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F)
            continue;
        out.appendRun(bytes + run, i - run);
        run = i + 1;
        if (oneLineOnly && c < 0x80)
            out.appendWhole(table.escaped[c], table.escapedLength[c]);
        else
            out.appendWhole(table.bytes[c], table.length[c]);
    }
    out.appendRun(bytes + run, count - run);
}

// An entry's text as entryText and peerEntryText make it, then in UTF-8, appended to a line
// without a string of its own: the pattern of the string table with each argument on one line
// (the date has no control byte, so that it may be shown as the others are).
void appendEntryUtf8(journalLine& out, int textId, std::initializer_list<const gstr*> arguments)
{
    const char* p = stringTableText(textId);
    if (!p)
        return;
    for (;;) {
        const char* caret = std::strchr(p, '^');
        if (!caret) {
            appendUtf8(out, p, std::strlen(p), false);
            return;
        }
        appendUtf8(out, p, static_cast<size_t>(caret - p), false);
        char c = caret[1];
        if (c == 0) {
            out.appendRun("^", 1);
            return;
        }
        if (c >= '0' && c <= '9') {
            // ^1 is the first argument, ^0 the tenth.
            size_t index = c == '0' ? 9 : static_cast<size_t>(c - '1');
            if (index < arguments.size()) {
                const gstr* a = arguments.begin()[index];
                if (a->length > 0)
                    appendUtf8(out, a->data, static_cast<size_t>(a->length), true);
            }
        } else {
            appendUtf8(out, caret + 1, 1, false);
        }
        p = caret + 2;
    }
}

bool isUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The file a cut replaces: the copy goes beside the file the journal's path leads to, so that a
// journal reached through a symbolic link stays where the link points.
std::string cutTargetOf(const gstr& path)
{
    std::string target = utf8Of(path);
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
    if (!error && cp1252ToUtf8(utf8ToCp1252(resolved.string())) == resolved.string())
        target = resolved.string();
    return target;
}

// Whether a folder entry is a cut copy of the journal named base: one that a console killed
// during a cut left, or one of the older fixed name "<journal>.cut".
bool isCutCopyName(const std::string& name, const std::string& base)
{
    std::string prefix = base + cutMark;
    if (name == prefix.substr(0, prefix.size() - 1))
        return true;
    if (name.size() != prefix.size() + cutSuffixLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return name.find_first_not_of(cutSuffixLetters, prefix.size()) == std::string::npos;
}

// Cut copies left beside the journal by a console killed during a cut: the journal itself is
// whole. Only regular files of this user go; what a link names is never touched.
void removeStaleCuts(const std::string& target)
{
    std::filesystem::path t(target);
    std::string base = utf8ToCp1252(t.filename().string());
    platformFile::removeOwnFiles(utf8ToCp1252(t.parent_path().string()),
                                 [&base](const std::string& name) { return isCutCopyName(name, base); });
}

// A new cut copy beside the target, created under a fresh name: nothing that stands in the
// folder, a planted link above all, is opened. Null when none could be created.
std::unique_ptr<gfile> createCutCopy(journalState& s, std::string& name)
{
    std::uniform_int_distribution<size_t> letter(0, sizeof cutSuffixLetters - 2);
    for (int attempt = 0; attempt < 4; ++attempt) {
        name = s.cutTarget + cutMark;
        for (size_t i = 0; i < cutSuffixLength; ++i)
            name += cutSuffixLetters[letter(s.cutNames)];
        auto copy = std::make_unique<gfile>();
        if (copy->open(gfileName(gstr(utf8ToCp1252(name).c_str())), gfile::modeCreateNew, 0, 0))
            return copy;
    }
    return nullptr;
}

// The journal's length from the file itself; the known one stays when it cannot be had.
void checkSize(journalState& s)
{
    uint64_t length = 0;
    if (s.file->platform().getLength(length))
        s.size = length;
    s.unchecked = 0;
}

// The cut reads the journal through its platform file, with offsets of 64 bits: a journal that
// grew past 4 GB without a limit (or by another writer) is cut as any other. Each read is
// bounded by the copy buffer.
bool readAt(platformFile& f, uint64_t at, char* to, uint32_t count)
{
    uint32_t got = 0;
    return f.seek(static_cast<int64_t>(at), fileOrigin::begin) && f.read(to, count, got) && got == count;
}

// Where the newest lines of a journal n bytes long begin: after the first line feed at or after
// at; n when none comes before the last byte (or the file could not be read).
uint64_t lineStartAfter(platformFile& f, uint64_t at, uint64_t n, std::vector<char>& buffer)
{
    for (uint64_t from = at; from + 1 < n;) {
        const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(cutCopySize, n - 1 - from));
        if (!readAt(f, from, buffer.data(), want))
            return n;
        if (const void* lf = std::memchr(buffer.data(), '\n', want))
            return from + static_cast<uint64_t>(static_cast<const char*>(lf) - buffer.data()) + 1;
        from += want;
    }
    return n;
}

// The start of the line that holds the byte at at, found looking back from it; false when the
// file could not be read.
bool lineStartBefore(platformFile& f, uint64_t at, std::vector<char>& buffer, uint64_t& lineStart)
{
    for (uint64_t end = at; end > 0;) {
        const uint64_t from = end > cutCopySize ? end - cutCopySize : 0;
        const uint32_t want = static_cast<uint32_t>(end - from);
        if (!readAt(f, from, buffer.data(), want))
            return false;
        for (uint32_t i = want; i-- > 0;)
            if (buffer[i] == '\n') {
                lineStart = from + i + 1;
                return true;
            }
        end = from;
    }
    lineStart = 0;
    return true;
}

// Copies the bytes from..to of the journal to the end of the cut copy.
bool copyRange(platformFile& from, gfile& to, uint64_t first, uint64_t end, std::vector<char>& buffer)
{
    for (uint64_t at = first; at < end;) {
        const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(cutCopySize, end - at));
        if (!readAt(from, at, buffer.data(), want) || !to.write(buffer.data(), want))
            return false;
        at += want;
    }
    return true;
}

// What a cut keeps of a journal n bytes long: its newest lines within half the limit, from a
// line start. When the newest half holds no line start (its one line is longer than half:
// written by another program, or under a larger limit), that line is kept shortened to half,
// its beginning (the kind's letter and the date) followed by the mark of what it left out.
struct keptPart {
    uint64_t from = 0;
    uint64_t to = 0;
    std::string mark; // UTF-8, with the line feed; empty when the lines are kept whole
};

bool planCut(platformFile& f, uint64_t n, uint32_t half, std::vector<char>& buffer, keptPart& kept)
{
    kept.from = lineStartAfter(f, n - half, n, buffer);
    kept.to = n;
    if (kept.from < n)
        return true;
    uint64_t lineStart = 0;
    char last = '\n';
    if (!lineStartBefore(f, n - half, buffer, lineStart) || !readAt(f, n - 1, &last, 1))
        return false;
    // The last line starts the newest half: it is kept whole.
    kept.from = lineStart;
    if (n - lineStart <= half)
        return true;
    const uint64_t lineEnd = last == '\n' ? n - 1 : n;
    // The mark of the largest count is as long as the line's own, or longer.
    const size_t markRoom = cp1252ToUtf8(shortenedTextMark(n)).size() + 1;
    uint64_t head = half > markRoom ? half - markRoom : 0;
    head = std::min(head, lineEnd - lineStart);
    // A character is kept whole or left out whole (one has at most three continuation bytes).
    char c = 0;
    for (int i = 0; i < 3 && head > 0 && readAt(f, lineStart + head, &c, 1) && isUtf8Continuation(static_cast<unsigned char>(c));
         ++i)
        --head;
    kept.to = lineStart + head;
    kept.mark = cp1252ToUtf8(shortenedTextMark(lineEnd - kept.to)) + '\n';
    return true;
}

// Cuts the journal to its newest lines within half the limit. The kept part is copied to a new
// file beside the journal, which then takes the journal's name: a failure on the way leaves the
// journal as it was (it stays longer than the limit until a later cut succeeds). A journal whose
// name no longer leads to the open file (moved, or replaced by something planted) is not cut.
void cutJournal(journalState& s)
{
    gfile& old = *s.file;
    const uint64_t n = s.size;
    const uint32_t half = std::max<uint32_t>(s.sizeLimit / 2, 1);
    if (n <= half)
        return;
    if (s.cutTarget.empty() || !old.platform().isAt(utf8ToCp1252(s.cutTarget)))
        return;

    std::string spareName;
    std::unique_ptr<gfile> fresh = createCutCopy(s, spareName);
    if (!fresh)
        return;
    std::error_code error;
    auto abandon = [&] {
        fresh->close();
        std::filesystem::remove(spareName, error);
    };
    // The cut journal keeps who may read and write it.
    uint32_t permissions = 0;
    if (!fresh->platform().appendWrites() || !old.platform().getPermissions(permissions) ||
        !fresh->platform().setPermissions(permissions))
        return abandon();

    std::vector<char> buffer(cutCopySize);
    keptPart kept;
    if (!planCut(old.platform(), n, half, buffer, kept) || !copyRange(old.platform(), *fresh, kept.from, kept.to, buffer) ||
        !fresh->write(kept.mark.data(), static_cast<uint32_t>(kept.mark.size())) || !fresh->flush())
        return abandon();
    std::filesystem::rename(spareName, s.cutTarget, error);
    if (error)
        return abandon();
    s.file = std::move(fresh);
    s.size = kept.to - kept.from + kept.mark.size();
    s.unchecked = 0;
    if (!kept.mark.empty())
        s.lineOpen = false;
}

// With the journal's lock held and a journal open.
void adjustSizeLocked(journalState& s)
{
    if (!s.file)
        throw gtextException("file NULL in plog::adjustSize()");
    if (s.sizeLimit == 0)
        return;
    // Near full: within the margin of the limit; a limit smaller than the margin is near full
    // as soon as the journal holds anything.
    uint32_t threshold = s.sizeLimit > nearlyFullMargin ? s.sizeLimit - nearlyFullMargin : 0;
    auto decisionDue = [&] { return s.size > s.sizeLimit || (s.sizeWarning && !s.warned && s.size > threshold); };
    if (++s.unchecked >= sizeCheckInterval || decisionDue())
        checkSize(s);
    if (s.size > s.sizeLimit) {
        s.warned = false;
        cutJournal(s);
        return;
    }
    if (s.sizeWarning && !s.warned && s.size > threshold) {
        if (plogDisplay* d = s.display.load())
            d->postInformationBox(gstr::loaded(textNearlyFull));
        s.warned = true;
    }
}

// The fixed date and time of a journal line, in a buffer of the caller's.
struct lineDate {
    explicit lineDate(const gdateTime& shown) { shown.formatFixed(bytes); }
    char bytes[gdateTime::fixedTextLength];
    gstrView text{bytes, gdateTime::fixedTextLength};
};

// The most bytes of an entry's line, its mark included: a quarter of the size limit, so that a cut
// (which keeps the newest half) finds the newest lines whole. A program may log a text of
// megabytes; the journal keeps its beginning and says how much it left out.
size_t entryRoom(const journalState& s) { return s.sizeLimit == 0 ? journalLine::unbounded : s.sizeLimit / 4; }

// The kind's letter, a blank, the entry's text within room, the mark of what the room left out
// and a line feed.
template <class textMaker>
void appendJournalLine(std::string& lines, size_t room, plogKind kind, const textMaker& appendText)
{
    journalLine line(lines, room);
    const char start[2] = {kindLetters[plogKindNumber(knownKind(kind))], ' '};
    line.appendRun(start, sizeof start);
    appendText(line);
    line.appendMark();
    lines += '\n';
}

// The journal's write state as it changes: the windows read it without the journal's lock.
void setLost(journalState& s, uint32_t lost, fileCause cause)
{
    s.lostCause.store(cause, std::memory_order_relaxed);
    s.lost.store(lost, std::memory_order_release);
}

// The line that counts entries the file did not get, before the next one it gets.
void appendLostLine(std::string& lines, uint32_t count)
{
    gstr message;
    message.appendFormatNumber(gstr::loaded(textEntriesLost), static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX)));
    lineDate now(shownTime(universalNow()));
    appendJournalLine(lines, journalLine::unbounded, journalFaultKind, [&](journalLine& out) {
        appendEntryUtf8(out, textEntry, {&now.text.str(), &message});
    });
}

uint32_t saturatedSum(uint32_t a, uint64_t b) { return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{a} + b, UINT32_MAX)); }

// With the journal's lock held and a journal open: starts the journal's buffer with what goes
// before the next entries (the end of a torn line, the count of entries lost to the disk);
// returns that count. The entries' lines (UTF-8) follow, then writeLines.
uint32_t startLines(journalState& s)
{
    // The lines are built in the journal's own buffer: an entry allocates nothing once the
    // buffer has grown to an entry's size.
    std::string& lines = s.lines;
    lines.clear();
    if (s.lineOpen)
        lines += '\n';
    const uint32_t lost = s.lost.load(std::memory_order_relaxed);
    if (lost > 0)
        appendLostLine(lines, lost);
    return lost;
}

// With the journal's lock held: writes the buffer that startLines began. Lines that cannot be
// written (a full disk) are counted as the entries they hold; the first lines written again are
// preceded by a line that says how many were lost.
void writeLines(journalState& s, uint32_t lost, uint32_t entries)
{
    std::string& lines = s.lines;
    platformFile& f = s.file->platform();
    uint32_t count = static_cast<uint32_t>(lines.size());
    uint32_t written = 0;
    if (f.write(lines.data(), count, &written)) {
        s.size += count;
        s.lineOpen = false;
        if (lost > 0)
            setLost(s, 0, fileCause::none);
    } else {
        fileCause cause = f.cause();
        // What went out of a partial write is the end of the file (appending writes put it there
        // whatever others wrote before): it is taken off, so that no half line garbles the next
        // one. Where even that fails, the next line starts on a line of its own.
        uint64_t length = 0;
        bool known = f.getLength(length);
        if (written > 0) {
            if (known && length >= written && f.setLength(length - written))
                length -= written;
            else
                s.lineOpen = lines[written - 1] != '\n';
        }
        s.size = known ? length : s.size + written;
        s.unchecked = 0;
        setLost(s, saturatedSum(lost, entries), cause);
        if (lost == 0) {
            const std::string why = cp1252ToUtf8(writeFailureText(cause).c_str());
            std::fprintf(stderr,
                         "morvik: le journal %s ne peut pas être écrit (%s)\u00a0; les entrées sont perdues jusqu'à ce "
                         "qu'il puisse l'être\n",
                         utf8Of(s.path).c_str(), why.c_str());
        }
    }
    // One very long entry does not keep its room for the rest of the run.
    if (lines.capacity() > keptLineRoom)
        std::string().swap(lines);
    adjustSizeLocked(s);
}

// With the journal's lock held. Without an open journal the line is skipped. appendText
// appends the entry's text in UTF-8.
template <class textMaker>
void appendLine(journalState& s, plogKind kind, const textMaker& appendText)
{
    if (!s.file)
        return;
    const uint32_t lost = startLines(s);
    appendJournalLine(s.lines, entryRoom(s), kind, appendText);
    writeLines(s, lost, 1);
}

// The writer's thread: the entries that wait, with one write, then their writers are told.
void writeEntries(journalState& s, const std::deque<queuedEntry>& taken, uint32_t refusedAfter)
{
    uint64_t refused = refusedAfter;
    for (const queuedEntry& e : taken)
        refused += e.refusedBefore;
    {
        guard lock(s.mutex);
        if (s.file) {
            const uint32_t lost = startLines(s);
            for (const queuedEntry& e : taken) {
                if (e.refusedBefore > 0)
                    appendLostLine(s.lines, e.refusedBefore);
                s.lines += e.line;
            }
            if (refusedAfter > 0)
                appendLostLine(s.lines, refusedAfter);
            writeLines(s, lost, saturatedSum(static_cast<uint32_t>(std::min<size_t>(taken.size(), UINT32_MAX)), refused));
        }
    }
    // Written, or counted with the file's own losses.
    const uint32_t counted = static_cast<uint32_t>(std::min<uint64_t>(refused, UINT32_MAX));
    uint32_t unwritten = s.refusedUnwritten.load();
    while (!s.refusedUnwritten.compare_exchange_weak(unwritten, unwritten - std::min(unwritten, counted))) {
    }
}

void runWriter()
{
    journalState& s = state();
    writerQueue& q = s.queue;
    std::deque<queuedEntry> taken;
    grankedLock l(q.lock);
    q.thread = std::this_thread::get_id();
    for (;;) {
        q.changed.wait(l, [&] { return !q.entries.empty() || q.refused > 0 || q.state != writerState::running; });
        if (q.entries.empty() && q.refused == 0)
            break;
        taken.swap(q.entries);
        q.bytes = 0;
        q.inHand = taken.size();
        // Refused after the last entry taken: none was queued after them.
        const uint32_t refusedAfter = q.refused;
        q.refused = 0;
        const uint64_t upTo = q.handedOver;
        l.unlock();
        try {
            writeEntries(s, taken, refusedAfter);
        } catch (...) {
            std::fprintf(stderr, "morvik: entrées du journal perdues\u00a0: %s\n",
                         cp1252ToUtf8(describeCurrentException().c_str()).c_str());
        }
        taken.clear();
        l.lock();
        q.inHand = 0;
        q.written = upTo;
        if (q.entries.empty())
            q.stalled = false;
        q.changed.notify_all();
    }
    q.thread = std::thread::id();
    q.threadRunning = false;
    q.changed.notify_all();
}

// Waits with the queue's lock until the condition holds or timeoutMs passed on the one clock
// (gtimeout::forever: no end); true when it holds.
template <class condition>
bool waitOnClock(writerQueue& q, grankedLock& l, uint32_t timeoutMs, const condition& holds)
{
    const uint32_t start = getTickCount();
    while (!holds()) {
        const uint32_t waited = getTickCount() - start;
        if (timeoutMs != gtimeout::forever.milliseconds && waited >= timeoutMs)
            return false;
        const uint32_t left = timeoutMs == gtimeout::forever.milliseconds ? gtimeout::longestFinite : timeoutMs - waited;
        q.changed.wait_for(l, std::chrono::milliseconds(std::min(left, gclock::current().longestBlindWait())));
    }
    return true;
}

// Hands the entry to the writer's thread when one runs, and waits for the disk within its
// bound: false when none runs (the caller writes it). printed: the printer's line, queued in
// the same order as the file's.
template <class textMaker>
bool handOver(journalState& s, plogKind kind, const textMaker& appendText, const gdateTime* printedAt, const gstr* printed)
{
    writerQueue& q = s.queue;
    {
        std::lock_guard l(q.lock);
        if (q.state == writerState::none)
            return false;
    }
    queuedEntry entry;
    appendJournalLine(entry.line, entryRoom(s), kind, appendText);
    grankedLock l(q.lock);
    if (q.state == writerState::none)
        return false;
    const bool full =
        q.entries.size() >= plog::writeQueueLines || (!q.entries.empty() && q.bytes + entry.line.size() > plog::writeQueueBytes);
    // An abandoned writer's disk holds the file: nothing more reaches it.
    if (full || q.state == writerState::abandoned) {
        q.refused = saturatedSum(q.refused, 1);
        ++s.refusedUnwritten;
    } else {
        entry.refusedBefore = q.refused;
        q.refused = 0;
        q.bytes += entry.line.size();
        q.entries.push_back(std::move(entry));
        ++q.handedOver;
        q.changed.notify_all();
    }
    if (printedAt)
        plogPrinter::queueLine(*printedAt, *printed);
    if (full || q.stalled || q.state == writerState::abandoned || q.thread == std::this_thread::get_id())
        return true;
    // In the file before the writer goes on, as when it wrote the file itself, unless the disk
    // does not answer: then nobody waits until the writer caught up.
    const uint64_t mine = q.handedOver;
    if (!waitOnClock(q, l, plog::writeWaitMs, [&] { return q.written >= mine || q.stalled; })) {
        q.stalled = true;
        q.changed.notify_all();
    }
    return true;
}

// An entry for the file (and the printer), in the order of their writers.
template <class textMaker>
void writeEntry(journalState& s, plogKind kind, const textMaker& appendText, const gdateTime* printedAt = nullptr,
                const gstr* printed = nullptr)
{
    if (handOver(s, kind, appendText, printedAt, printed))
        return;
    guard lock(s.mutex);
    appendLine(s, kind, appendText);
    if (printedAt)
        plogPrinter::queueLine(*printedAt, *printed);
}

// Ends the writer's thread once it wrote what waits: true when it ended within timeoutMs (or
// none ran); false when its disk still holds it, which leaves it the file.
bool stopWriter(journalState& s, uint32_t timeoutMs)
{
    writerQueue& q = s.queue;
    grankedLock l(q.lock);
    if (q.state == writerState::none)
        return true;
    if (q.state == writerState::running)
        q.state = writerState::stopping;
    q.changed.notify_all();
    if (!waitOnClock(q, l, timeoutMs, [&] { return !q.threadRunning; })) {
        q.state = writerState::abandoned;
        return false;
    }
    q.state = writerState::none;
    q.stalled = false;
    return true;
}

// Whether the journal's last line lacks its line feed: a writer died while writing it. The
// torn line is kept and ended before the next entry, so nothing on disk is dropped.
bool endsInsideALine(gfile& f)
{
    uint64_t n = 0;
    char last = '\n';
    if (f.platform().getLength(n) && n > 0 && !readAt(f.platform(), n - 1, &last, 1))
        last = '\n';
    f.seekToEnd();
    return last != '\n';
}

struct openedJournal {
    std::unique_ptr<gfile> file;
    std::string cutTarget;
};

// Before the box that asks whether to try again: a console nobody watches (a service, a second
// console on the same settings) says on the standard error stream why it waits.
void sayUnopenedJournal(const gfileName& name, gfile& failed)
{
    const std::string path = platformFile::absolutePath(name.path.c_str());
    const std::string why = failed.getLastCause() == fileCause::sharingViolation
                                ? "une autre console l'écrit déjà\u00a0: deux consoles ne partagent pas un journal, donnez à "
                                  "chacune son dossier de réglages (MORVIK_CONFIG_DIR) ou son Settings\\LogFile"
                                : openFailureReason(path, failed.platform().systemError());
    std::fprintf(stderr, "morvik: le journal %s ne s'ouvre pas (%s)\u00a0; la console attend la réponse à sa question\n",
                 cp1252ToUtf8(path).c_str(), why.empty() ? "erreur inconnue" : why.c_str());
}

openedJournal openJournalFile(const gfileName& name)
{
    openedJournal opened;
    auto f = std::make_unique<gfile>();
    if (!f->open(name, gfile::modeReadWrite, 0, 0, journalPermissions)) {
        sayUnopenedJournal(name, *f);
        if (!f->open(name, gfile::modeReadWrite, 0, 1, journalPermissions))
            return opened;
    }
    // Without appending writes (a file system that refuses them) each entry still goes to the
    // end that this console left.
    f->platform().appendWrites();
    opened.cutTarget = cutTargetOf(f->getPath());
    // Only now, with the journal held: a console that is cutting it holds it too.
    removeStaleCuts(opened.cutTarget);
    opened.file = std::move(f);
    return opened;
}

// With the journal's lock held: takes the opened file as the journal.
void takeJournal(journalState& s, openedJournal& opened)
{
    s.file.swap(opened.file);
    s.cutTarget = std::move(opened.cutTarget);
    s.path = s.file->getPath();
    s.opened = true;
    s.lineOpen = endsInsideALine(*s.file);
    checkSize(s);
}

}

char plog::kindLetter(plogKind kind) { return kindLetters[plogKindNumber(knownKind(kind))]; }

int plog::open(const gfileName& name)
{
    journalState& s = state();
    {
        guard lock(s.mutex);
        if (s.file)
            throw gtextException("file not NULL in plog::open()");
    }
    // The open may ask the user to retry: never with the journal's lock held.
    openedJournal opened = openJournalFile(name);
    if (!opened.file)
        return 0;
    {
        guard lock(s.mutex);
        if (s.file)
            throw gtextException("file not NULL in plog::open()");
        takeJournal(s, opened);
        gjournalSink::install(&sink);
        adjustSizeLocked(s);
    }
    // Damaged settings files and refused settings are reported here from now on, with those
    // found before (the settings are read before the journal opens). It writes entries: not
    // under the lock.
    startSettingsJournal();
    return 1;
}

int plog::change(const gfileName& name)
{
    journalState& s = state();
    {
        guard lock(s.mutex);
        if (!s.file)
            throw gtextException("file NULL in plog::change()");
    }
    openedJournal opened = openJournalFile(name);
    if (!opened.file)
        return 0;
    guard lock(s.mutex);
    if (!s.file)
        throw gtextException("file NULL in plog::change()");
    takeJournal(s, opened);
    setLost(s, 0, fileCause::none);
    opened.file.reset();
    adjustSizeLocked(s);
    return 1;
}

void plog::close()
{
    journalState& s = state();
    // A writer that its disk still holds keeps the file: the exit does not wait for that disk.
    if (stopWriter(s, writeWaitMs)) {
        guard lock(s.mutex);
        closeJournalFile(s);
    }
    stopSettingsJournal();
}

void plog::getFileName(gstr& out)
{
    journalState& s = state();
    guard lock(s.mutex);
    out = s.file ? s.path : gstr("");
}

bool plog::isOpen() { return state().opened.load(); }

uint32_t plog::lostEntries()
{
    journalState& s = state();
    return saturatedSum(s.lost.load(std::memory_order_acquire), s.refusedUnwritten.load());
}

bool plog::flush(uint32_t timeoutMs)
{
    writerQueue& q = state().queue;
    grankedLock l(q.lock);
    const uint64_t last = q.handedOver;
    return waitOnClock(q, l, timeoutMs, [&] { return q.written >= last || q.state == writerState::none; });
}

size_t plog::entriesBeingWritten()
{
    writerQueue& q = state().queue;
    std::lock_guard l(q.lock);
    return q.inHand;
}

bool startJournalWriter()
{
    writerQueue& q = state().queue;
    {
        std::lock_guard l(q.lock);
        if (q.state != writerState::none)
            return q.state == writerState::running;
        q.state = writerState::running;
        q.threadRunning = true;
        q.stalled = false;
    }
    if (startThread(runWriter, threadPriority::normal, false)) {
        threadStarted(threadUse::journalWriter);
        return true;
    }
    {
        std::lock_guard l(q.lock);
        q.state = writerState::none;
        q.threadRunning = false;
    }
    journalRefusedThread(threadUse::journalWriter);
    return false;
}

gstr journalWriteNotice()
{
    journalState& s = state();
    const uint32_t lost = s.lost.load(std::memory_order_acquire);
    const uint32_t refused = s.refusedUnwritten.load();
    gstr notice("");
    if (lost > 0 || refused > 0) {
        gstr count;
        count.appendUnsigned(saturatedSum(lost, refused));
        const gstr why = lost > 0 ? writeFailureText(s.lostCause.load(std::memory_order_relaxed)) : gstr::loaded(textDiskStalled);
        notice.appendFormat(gstr::loaded(textWriteNotice), why, count);
    }
    return notice;
}

gstr journalEntryTextNow(const gstr& message)
{
    gstr shortened;
    return entryText(shownTime(universalNow()), 1, readable(message, shortened));
}

void plog::setSizeLimit(uint32_t bytes)
{
    journalState& s = state();
    guard lock(s.mutex);
    s.warned = false;
    s.sizeLimit = bytes;
    if (s.file)
        adjustSizeLocked(s);
}

uint32_t plog::getSizeLimit() { return state().sizeLimit.load(); }

void plog::setSizeWarning(bool warn)
{
    journalState& s = state();
    guard lock(s.mutex);
    s.sizeWarning = warn;
    s.warned = false;
}

bool plog::getSizeWarning()
{
    journalState& s = state();
    guard lock(s.mutex);
    return s.sizeWarning;
}

void plog::adjustSize()
{
    journalState& s = state();
    guard lock(s.mutex);
    adjustSizeLocked(s);
}

void plog::write(const gstr& message, plogKind kind, plogWindow window, plogReach reach)
{
    journalState& s = state();
    kind = knownKind(kind);
    gdateTime universal = universalNow();
    gdateTime shown = shownTime(universal);
    lineDate date(shown);
    const bool printed = reach == plogReach::forwarded && isPrinted(kind);
    gstr printedText;
    if (printed) {
        gstr shortened;
        printedText = entryText(shown, 1, readable(message, shortened));
    }
    writeEntry(
        s, kind,
        [&](journalLine& out) {
            appendEntryUtf8(out, textEntry, {&date.text.str(), &message});
        },
        printed ? &universal : nullptr, &printedText);
    // The windows and the links are reached without the journal's lock: they take locks of their
    // own and may write to the journal themselves.
    if (window == plogWindow::shown)
        if (plogDisplay* d = s.display.load()) {
            gstr shortened;
            d->postLogWindowText(entryText(shown, 0, readable(message, shortened)), kind);
        }
    if (reach == plogReach::forwarded)
        if (plogLinks* l = s.links.load())
            l->forwardEntry(universal, message, kind, window);
}

void plog::receiveEntry(gbyteStream& stream, const gstr& remoteStation, plogEntryGate* gate)
{
    journalState& s = state();
    plogKind kind;
    bool logOnly;
    gdateTime time;
    gstr message;
    try {
        kind = plogKindOf(static_cast<int8_t>(stream.readByte()));
        logOnly = stream.readByte() != 0;
        time.readFrom(stream);
        message.readFrom(stream, gbadData::throws);
    } catch (fsocketError) {
        // The rest of the stream is out of step: say so, and let the link stop reading.
        gstr text;
        text.appendFormat(gstr::loaded(textLinkFault), remoteStation);
        write(text, plogKind::fault, plogWindow::shown, plogReach::local);
        throw;
    }
    if (gate && !gate->admits(message))
        return;
    gdateTime shown = shownTime(time);
    lineDate date(shown);
    writeEntry(s, kind, [&](journalLine& out) {
        appendEntryUtf8(out, textPeerEntry, {&date.text.str(), &remoteStation, &message});
    });
    if (!logOnly)
        if (plogDisplay* d = s.display.load()) {
            gstr shortened;
            d->postLogWindowText(peerEntryText(shown, 0, remoteStation, readable(message, shortened)), kind);
        }
}

void plog::sendEntry(gbyteStream& stream, const gdateTime& universalTime, const gstr& message, plogKind kind, plogWindow window)
{
    kind = knownKind(kind);
    if (stream.version <= 150) {
        // Older consoles know four kinds.
        switch (kind) {
        case plogKind::fault:
        case plogKind::registerError: kind = plogKind::alarmEntered; break;
        case plogKind::recovered:
        case plogKind::green: kind = plogKind::alarmLeft; break;
        case plogKind::yellow: kind = plogKind::acknowledged; break;
        default: kind = plogKind::ordinary; break;
        }
    }
    stream.writeByte(linkCode::journalEntry);
    stream.writeByte(static_cast<uint8_t>(plogKindNumber(kind)));
    stream.writeByte(window == plogWindow::hidden ? 1 : 0);
    universalTime.writeTo(stream);
    message.writeTo(stream);
}

void plog::setDisplay(plogDisplay* display) { state().display.store(display); }

void plog::setLinks(plogLinks* links) { state().links.store(links); }

void plog::setLogPortDevice(std::unique_ptr<plogPortDevice> device) { plogPrinter::setDevice(std::move(device)); }

void plog::reset()
{
    stopSettingsJournal();
    forgetSettingRefusals();
    plogPrinter::reset();
    journalState& s = state();
    stopWriter(s, gtimeout::forever.milliseconds);
    {
        std::lock_guard l(s.queue.lock);
        s.queue.refused = 0;
    }
    s.refusedUnwritten = 0;
    guard lock(s.mutex);
    closeJournalFile(s);
    setLost(s, 0, fileCause::none);
    s.sizeLimit = defaultSizeLimit;
    s.sizeWarning = false;
    s.warned = false;
    s.display.store(nullptr);
    s.links.store(nullptr);
}

int openLogPort(const gstr& devicePath, int32_t baudRate, int32_t dataBits, int32_t parity, int32_t stopBits, int32_t flowControl,
                int32_t lineTermKind, int32_t loadDelay)
{
    const plogPrinter::opening opened =
        plogPrinter::open(devicePath, baudRate, dataBits, parity, stopBits, flowControl, lineTermKind, loadDelay);
    if (opened == plogPrinter::opening::deviceFailed) {
        gstr text;
        text.appendFormat(gstr::loaded(textLogPortFailed), devicePath);
        showMessage(text.c_str(), messageStyle::ok | messageStyle::iconStop);
    }
    return opened == plogPrinter::opening::printing ? 1 : 0;
}

void armLogPortGate() { plogPrinter::armGate(universalNow()); }

void writeLogPortKeepAlive() { plogPrinter::keepAlive(dateText(shownTime(universalNow()), 1)); }

void closeLogPort() { plogPrinter::close(); }
