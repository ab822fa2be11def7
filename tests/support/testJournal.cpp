/*
 * Collects what plog posts, shows and forwards into lists that a test can read back, and ties the
 * journal's global state to the life of one testJournal. The fakes append under their own mutex
 * and hand out copies, so a test can look while another thread writes. The readers all go through
 * text(), which flushes before it reads the file.
 */
#include "support/testJournal.h"

#include <stdexcept>

#include "base/gfileName.h"
#include "support/waitUntil.h"

void recordingDisplay::postLogWindowText(const gstr& text, plogKind kind)
{
    std::lock_guard<std::mutex> l(lock);
    // Pointer and length together keep a zero byte inside the text.
    posted.push_back({std::string(text.c_str(), size_t(text.length)), kind});
}

void recordingDisplay::postInformationBox(const gstr& text)
{
    std::lock_guard<std::mutex> l(lock);
    shown.emplace_back(text.c_str(), size_t(text.length));
}

std::vector<recordingDisplay::entry> recordingDisplay::entries() const
{
    std::lock_guard<std::mutex> l(lock);
    return posted;
}

std::vector<std::string> recordingDisplay::boxes() const
{
    std::lock_guard<std::mutex> l(lock);
    return shown;
}

void recordingLinks::forwardEntry(const gdateTime& universalTime, const gstr& message, plogKind kind, plogWindow window)
{
    std::lock_guard<std::mutex> l(lock);
    sent.push_back({universalTime, std::string(message.c_str(), size_t(message.length)), kind, window});
}

std::vector<recordingLinks::entry> recordingLinks::entries() const
{
    std::lock_guard<std::mutex> l(lock);
    return sent;
}

testJournal::testJournal(bool open) : file(dir.file("journal.log"))
{
    plog::reset();
    // exchange returns the earlier setting in the same step, for the destructor to put back.
    wasUseGMT = useGMT.exchange(true);
    plog::setDisplay(&display);
    plog::setLinks(&links);
    if (open && !plog::open(gfileName(file.c_str())))
        throw std::runtime_error("testJournal: cannot open " + file);
}

testJournal::~testJournal()
{
    // plog holds pointers to display and links, so it is reset while both members still exist.
    plog::reset();
    useGMT.store(wasUseGMT);
}

std::string testJournal::text() const
{
    // What a writer's thread still holds is written first (at once without one).
    plog::flush(60000);
    return tempDir::read(file);
}

std::vector<std::string> testJournal::lines() const
{
    std::vector<std::string> out;
    std::string all = text();
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        // A last line without its line feed still counts, but a final line feed adds no empty
        // line: "a\nb\n" gives "a" and "b".
        if (end == std::string::npos) {
            out.push_back(all.substr(at));
            break;
        }
        out.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

bool testJournal::waitForLine(const std::string& text) const
{
    return waitUntil([&] {
        for (const std::string& line : lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    });
}

std::vector<std::string> testJournal::messages() const
{
    std::vector<std::string> out;
    for (const std::string& line : lines()) {
        // "N 2001/02/03 04:05:06.789 - abc" becomes "N abc"; a line without the separator stays
        // whole.
        const size_t text = line.find(" - ");
        out.push_back(text == std::string::npos ? line : line.substr(0, 1) + " " + line.substr(text + 3));
    }
    return out;
}
