#pragma once
// Texts of objects that are made together and dropped together (a linked station's image):
// each kept text is copied once into large blocks instead of a heap block of its own, and its
// string shows it without owning it (gstr::borrow). A string that changes takes a copy of its
// own, as a view's does; a copy of a kept string owns its bytes. The blocks go all at once, so
// the strings that show them must be gone or changed by then. One thread fills an arena.
#include <cstddef>
#include <memory>
#include <vector>

#include "base/gstr.h"

class gstrArena {
public:
    gstrArena() = default;
    gstrArena(const gstrArena&) = delete;
    gstrArena& operator=(const gstrArena&) = delete;

    // The string shows a copy of its text kept here. A null string stays null, and a text too
    // long for a block keeps its own.
    void keep(gstr& text);
    // Room for a text of that many bytes and its NUL; null when a block cannot hold it.
    char* room(int32_t length);
    // Forgets every kept text and gives the blocks back.
    void clear();
    size_t blockCount() const { return blocks.size(); }

    static constexpr size_t blockBytes = 64 * 1024;

private:
    std::vector<std::unique_ptr<char[]>> blocks;
    size_t used = blockBytes;
};

// The arena that the objects made on this thread keep their texts in, while it is set.
class gstrArenaInUse {
public:
    explicit gstrArenaInUse(gstrArena& arena);
    ~gstrArenaInUse();
    gstrArenaInUse(const gstrArenaInUse&) = delete;
    gstrArenaInUse& operator=(const gstrArenaInUse&) = delete;

private:
    gstrArena* before;
};

// Keeps the text in this thread's arena in use; leaves it alone when there is none.
void keepInArenaInUse(gstr& text);
// Whether this thread has an arena in use.
bool arenaIsInUse();
// A text of the link (gstr::readFrom) read straight into this thread's arena in use, or into
// a buffer of its own when there is none.
bool readIntoArenaInUse(gstr& text, gbyteStream& stream, gbadData bad);
