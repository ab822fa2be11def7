#pragma once
// What the tokenizer found at each place of a program text where a token began, kept for the
// rest of the task's run so that a line run again (a loop, a subroutine) is not read again:
// the token, the read position after it, a name's variable once resolved, and a number or
// text literal's extent and value. Reading from a place depends on the text from that place
// on only, so an entry holds for any path that reaches the place, a jump into the middle of a
// line included; only a name's variable depends on the task, and a task's variables are never
// removed, so once found it stays the one. Errors are never kept: a place whose reading
// failed is read again, and fails again at the same offset with the same number.
//
// A skip (a block or a statement read over without running) from a place is kept the same
// way: where it ended, what ended it, and how deep it went, so that a later skip from there
// that would pass the nesting bound is read again and fails as it would have.
//
// An expression read without error from a place is also kept there in compiled form
// (sclCompiledExpression), and so are the assignments, IF, WHILE, FOR and NEXT statements
// that ran without error (sclStatementForm), so that running them again neither reads their
// tokens nor builds their values; the forms go with the memo when it is cleared or tied to
// another text.
//
// The memo keeps at most maximumPlaces places, each with at most one compiled expression and
// one statement form, so that what it costs stays within tens of megabytes however long the
// program: a place past the bound is read each time it is reached, as it would be without the
// memo. (A program of two million lines, each run once, took 6 GB before.)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "script/sclCompiledExpression.h"

class sclKeyword;

class sclTokenMemo {
public:
    static constexpr size_t maximumPlaces = size_t{1} << 17;
    struct entry {
        uint32_t key = 0;                            // offset in the text plus 1; 0 for a free slot
        sclKeyword* plain = nullptr;                 // the token as a reading without creation gives it
        sclKeyword* created = nullptr;               // as a reading with creation gives it; null until one did
        const char* next = nullptr;                  // the read position after the token
        const char* literalEnd = nullptr;            // a literal: where its reading ended; null until read
        double number = 0;                           // a number literal's value
        const char* skipEnd = nullptr;               // the read position after a skip from here; null until one ended
        const char* skipLastToken = nullptr;         // the start of the token that ended it
        int32_t skipDepth = 0;                       // the nesting levels it took
        uint8_t skipKind = 0;                        // the skip's kind
        uint8_t skipAnswer = 0;                      // what ended it
        bool formTried = false;                      // an expression read from here was offered for compiling
        const sclCompiledExpression* form = nullptr; // its compiled form; null when it has none
        bool statementTried = false;                 // a statement that starts here was offered for compiling
        const sclStatementForm* statement = nullptr; // its compiled form, or null
    };

    // Ties the memo to a text; what was kept for another text (or for the same bytes at
    // another address, or of another length) is forgotten.
    void attach(const char* text, size_t length)
    {
        if (text == base && length == size)
            return;
        clear();
        base = length < UINT32_MAX ? text : nullptr;
        size = base ? length : 0;
    }
    void clear()
    {
        ++cleared;
        last = nullptr;
        slots.clear();
        forms.clear();
        statements.clear();
        used = 0;
        mask = 0;
    }

    // Counts the clearings: a form kept before one is gone.
    uint32_t generation() const { return cleared; }
    // The places kept, and a lower bound than maximumPlaces for tests.
    size_t placeCount() const { return used; }
    void boundPlaces(size_t bound) { placeBound = std::min(bound, maximumPlaces); }

    // The entry of a place, or null.
    entry* find(const char* position)
    {
        uint32_t key = keyOf(position);
        if (key == 0 || slots.empty())
            return nullptr;
        // A literal asks again for the place of the token just read.
        if (last && last->key == key)
            return last;
        for (size_t i = slotOf(key);; i = (i + 1) & mask) {
            entry& e = slots[i];
            if (e.key == key)
                return last = &e;
            if (e.key == 0)
                return nullptr;
        }
    }

    // The entry of a place, made empty when there was none; null for a place outside the
    // text, and for a new place once the memo holds its bound. The pointers given before may
    // no longer hold.
    entry* make(const char* position)
    {
        uint32_t key = keyOf(position);
        if (key == 0)
            return nullptr;
        if (used >= placeBound)
            return find(position);
        if ((used + 1) * 2 > slots.size())
            grow();
        last = nullptr;
        for (size_t i = slotOf(key);; i = (i + 1) & mask) {
            entry& e = slots[i];
            if (e.key == key)
                return &e;
            if (e.key == 0) {
                e.key = key;
                ++used;
                return &e;
            }
        }
    }

    // Keeps a compiled form for the life of the memo's text; the entries stay where they are.
    const sclCompiledExpression* keep(std::unique_ptr<sclCompiledExpression> form)
    {
        forms.push_back(std::move(form));
        return forms.back().get();
    }
    const sclStatementForm* keep(const sclStatementForm& statement)
    {
        statements.push_back(std::make_unique<sclStatementForm>(statement));
        return statements.back().get();
    }

private:
    // 0 outside the text (a place before it wraps round to a large offset).
    uint32_t keyOf(const char* position) const
    {
        size_t offset = reinterpret_cast<uintptr_t>(position) - reinterpret_cast<uintptr_t>(base);
        return base && offset <= size ? static_cast<uint32_t>(offset) + 1 : 0;
    }
    size_t slotOf(uint32_t key) const { return (key * 2654435761u) & mask; }
    void grow()
    {
        std::vector<entry> old;
        old.swap(slots);
        slots.resize(old.empty() ? 64 : old.size() * 2);
        mask = slots.size() - 1;
        for (entry& e : old) {
            if (e.key == 0)
                continue;
            size_t i = slotOf(e.key);
            while (slots[i].key != 0)
                i = (i + 1) & mask;
            slots[i] = e;
        }
    }

    std::vector<entry> slots;
    std::vector<std::unique_ptr<sclCompiledExpression>> forms;
    std::vector<std::unique_ptr<sclStatementForm>> statements;
    entry* last = nullptr; // the entry found last
    size_t used = 0;
    size_t placeBound = maximumPlaces;
    size_t mask = 0;
    const char* base = nullptr;
    size_t size = 0;
    uint32_t cleared = 0;
};
