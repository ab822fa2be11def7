#pragma once
// The script part of every program definition: the program text of its CODE lines and what a
// run of it needs. The definition that embeds it answers for its name and for the programs it
// may start by name.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/garray.h"
#include "base/glockOrder.h"
#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "base/gyesNo.h"
#include "base/jhash.h"
#include "definition/gparseObject.h"
#include "stationobjects/gdecoder.h"
#include "stationobjects/gvalueEncoder.h"

class sclSource {
public:
    gstr code;                                  // the CODE lines joined by line feeds; null until the first
    const char* startPosition = nullptr;        // after the first line's number; null until indexed
    jhashNumberTable lineIndex{10};             // line number -> statement position, built on the first run
    gmutex indexMutex{glockRank::programIndex}; // the first run builds the index while the others wait
    int32_t limit = 0;                          // LIMIT; 0 while not given
    gyesNo showAlways = gyesNo::notGiven;       // SHOW_ALWAYS of a scheduled program
    // Cleared for good by the processor task whose script error reports it; read by every run.
    std::atomic<int32_t> enabled{1};
    // DECODER and ENCODER entries, by their numbers; owned.
    gindexedPtrArray<gdecoder> decoders;
    gindexedPtrArray<gvalueEncoder> encoders;

    sclSource() = default;
    sclSource(const sclSource&) = delete;
    sclSource& operator=(const sclSource&) = delete;
    virtual ~sclSource();

    virtual const gstr& getName() const = 0;
    // The script part of the program of that name that this program may start, or null.
    virtual sclSource* findLocalProgram(const gstr& name) = 0;
    virtual int isInternal() const = 0;

    // CODE, DECODER, ENCODER and LIMIT of the definition that embeds this: the setter answers
    // (0 taken, 2 not one of these, 3 bad value, 4 given twice or a number used before). A new
    // decoder or encoder ("number, kind") takes the keywords up to its own END: it is handed
    // back in opened, which the definition makes its open child.
    int setAttribute(int32_t token, const gstr& value, gparseObject** opened = nullptr);
    // A further line of program text; the first line is a copy of the text (null stays null).
    void appendLine(const gstr& text);
    // At the definition's END: no CODE gives the empty text, an unset SHOW_ALWAYS gives 0.
    void setDefaults();

    // Builds the line-number index and the start position, once (under the index lock): script
    // errors 28 (a bad number), 10 (a second number) and 16 (a number used twice). After an
    // error nothing is kept, so the next run meets it again.
    void indexLineNumbers();
    // The statement position of a line number, or null.
    const char* findLine(uint32_t number) const;

    // True the first time a keyword that the console does not build yet is met in this
    // program, false after: a program that runs every few seconds journals it once for as
    // long as its station is open. word is the keyword table's own text.
    bool firstMeetingOfMissingKeyword(const char* word);

    // A spell of errors lasts from a script error of a run of this program to the next run of
    // it that ends well; only its first error is journaled, whichever errors follow, so that a
    // program that fails at every tick of its INTERVAL or at every reply it decodes is news
    // once. errorSpellBegins is true for the error that starts one. Any thread.
    bool errorSpellBegins() { return !inErrorSpell.exchange(true); }
    void endErrorSpell()
    {
        if (inErrorSpell.load(std::memory_order_relaxed))
            inErrorSpell.store(false);
    }
    bool isInErrorSpell() const { return inErrorSpell.load(); }

private:
    std::atomic<bool> inErrorSpell{false};
    std::mutex missingKeywordsLock; // runs of one program on several threads
    std::vector<const char*> missingKeywords;
};

// One entry of the line-number index.
class sclLineEntry : public jhashKeyedObject {
public:
    sclLineEntry(uint32_t number, const char* position) : number(static_cast<int32_t>(number)), position(position) {}
    const void* getKey() const override { return &number; }

    int32_t number;
    const char* position;
};
