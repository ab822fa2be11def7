// The journal file as the console finds it when it opens: any bytes another program, an older
// console or a crash left. The journal opens on them, ends a torn last line, removes the cut
// copies a killed console left beside it, cuts to its size limit and takes an entry. Whatever
// the file held, what stays of it is its newest lines from a line start (or a line's beginning
// with the mark of what was left out), the entry ends the file whole, a journal that was UTF-8
// stays UTF-8, and a limit of the settings' kilobytes is never passed.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/gfileName.h"
#include "base/plog.h"
#include "fuzzInput.h"
#include "fuzzRun.h"
#include "platform/shownText.h"
#include "platform/textcodec.h"

namespace {

// A folder in memory where the system offers one: the journal's file and its cut copies;
// removed when the fuzzer exits.
const std::string& journalFolder()
{
    static const std::string folder = [] {
        std::string name = "/dev/shm/fuzz_journalFile-XXXXXX";
        if (!mkdtemp(name.data())) {
            name = "/tmp/fuzz_journalFile-XXXXXX";
            if (!mkdtemp(name.data()))
                abort();
        }
        return name;
    }();
    static const bool removedAtExit = [] {
        atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return true;
    }();
    (void)removedAtExit;
    return folder;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    fclose(f);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every character whole: a lead byte followed by as many continuation bytes as it announces.
bool isUtf8(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t more = c < 0x80 ? 0 : c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC0 && c < 0xE0 ? 1 : 4;
        if (more == 4 || i + more >= s.size())
            return false;
        for (size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += more + 1;
    }
    return true;
}

// A stale cut copy by the journal's contract: "<journal>.cut", or "<journal>.cut." and six
// ASCII letters or digits.
bool namesACutCopy(const std::string& suffix)
{
    if (suffix == ".cut")
        return true;
    if (suffix.size() != 11 || suffix.compare(0, 5, ".cut.") != 0)
        return false;
    for (size_t i = 5; i < suffix.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(suffix[i]);
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// The limits a cut meets: none, the tiny ones a test sets and the settings' kilobytes.
const uint32_t limits[] = {0, 1, 64, 300, 1024, 2048, 3072, 4096};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string& runFolder = makeRunFolder("fuzz_journalFile", false);
    (void)runFolder;
    fuzzInput in(data, size);
    const uint8_t choice = in.byte();
    const uint32_t limit = limits[choice & 7];
    const bool withStaleName = (choice & 8) != 0;
    // The entry: printable ASCII, so that its line is known byte for byte after the date.
    std::string message = in.text();
    for (char& c : message)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            c = '.';
    std::string staleSuffix = withStaleName ? in.text() : std::string();
    for (char& c : staleSuffix)
        if (c == '/')
            c = '_';
    const std::string old = in.rest();

    const std::string& folder = journalFolder();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove(entry.path(), ignored);
    const std::string path = folder + "/journal.log";
    writeFile(path, old);
    const std::string stale = path + staleSuffix;
    const bool staleMade = withStaleName && !staleSuffix.empty() && staleSuffix.size() < 200;
    if (staleMade)
        writeFile(stale, "N a cut copy's half\n");

    plog::setSizeLimit(limit);
    FUZZ_CHECK(plog::open(gfileName(gstr(path.c_str()))) == 1);
    plog::write(gstr(message.c_str()), plogKind::ordinary, plogWindow::hidden, plogReach::local);
    plog::close();

    if (staleMade)
        FUZZ_CHECK(std::filesystem::exists(stale) == !namesACutCopy(staleSuffix));
    const std::string now = readFile(path);
    FUZZ_CHECK(!now.empty() && now.back() == '\n');
    if (isUtf8(old))
        FUZZ_CHECK(isUtf8(now));
    // Below the settings' smallest limit (a kilobyte) an entry's line and its mark may pass half
    // the limit, and a cut leaves the mark alone.
    if (limit != 0 && limit < 1024)
        return 0;
    // The entry's line: the last one, whole when it fits the quarter of the limit that a line may take.
    const size_t lastStart = now.rfind('\n', now.size() - 2) + 1; // npos + 1 is 0
    const std::string last = now.substr(lastStart);
    FUZZ_CHECK(last.compare(0, 2, "N ") == 0);
    if (limit == 0 || last.size() < limit / 4)
        FUZZ_CHECK(last.size() >= message.size() + 1 &&
                   last.compare(last.size() - 1 - message.size(), message.size(), message) == 0);

    // What stays of the old journal (a torn last line ended first): all of it without a limit.
    const std::string before = now.substr(0, lastStart);
    const std::string ended = old.empty() || old.back() == '\n' ? old : old + "\n";
    FUZZ_CHECK(limit != 0 || before == ended);
    if (limit == 0)
        return 0;
    FUZZ_CHECK(now.size() <= limit);
    if (before == ended)
        return 0;
    // A cut took place: the newest lines from a line start...
    if (before.empty() ||
        (ended.size() >= before.size() && ended.compare(ended.size() - before.size(), before.size(), before) == 0)) {
        const size_t from = ended.size() - before.size();
        FUZZ_CHECK(from == 0 || ended[from - 1] == '\n');
        return 0;
    }
    // ...or the beginning of a line longer than half the limit, then the count of what it left out.
    const std::string markStart = " … [texte coupé, ";
    const size_t mark = before.rfind(markStart);
    FUZZ_CHECK(mark != std::string::npos);
    const std::string head = before.substr(0, mark);
    const size_t lineStart = ended.rfind('\n', ended.size() - 2) + 1;
    FUZZ_CHECK(ended.compare(lineStart, head.size(), head) == 0);
    const uint64_t leftOut = ended.size() - 1 - lineStart - head.size();
    FUZZ_CHECK(before.substr(mark) == cp1252ToUtf8(shortenedTextMark(leftOut)) + "\n");
    return 0;
}
