/*
 * Holds a program's text and prepares it for running. The definition feeds in its keywords through
 * setAttribute, which joins the code lines and creates the numbered decoders and encoders. Before
 * a run, indexLineNumbers maps each line number to the statement behind it, and findLine then
 * answers from that index. The index keeps pointers into the text, so the text must not change
 * once it is built.
 */
#include "script/sclSource.h"

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "platform/charclass.h"
#include "script/sclError.h"

// The index entries are created with new in indexLineNumbers and have to be deleted explicitly.
sclSource::~sclSource() { lineIndex.deleteAllEntries(); }

bool sclSource::firstMeetingOfMissingKeyword(const char* word)
{
    std::lock_guard<std::mutex> hold(missingKeywordsLock);
    // Compares addresses, not characters, which works because each word is the keyword table's own
    // text. The lock covers search and insertion together, so two threads cannot both be first.
    for (const char* met : missingKeywords)
        if (met == word)
            return false;
    missingKeywords.push_back(word);
    return true;
}

namespace {

const char* skipBlanksAndTabs(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

}

void sclSource::indexLineNumbers()
{
    gmutexLock lock(indexMutex);
    // startPosition is set last, so a non-null value means the index is complete. Threads that
    // waited for the lock leave here.
    if (startPosition)
        return;
    if (code.isNull())
        code = "";
    try {
        for (const char* p = code.data; *p;) {
            p = skipBlanksAndTabs(p);
            if (asciiIsDigit(static_cast<unsigned char>(*p))) {
                const char* numberStart = p;
                uint64_t n = 0;
                while (asciiIsDigit(static_cast<unsigned char>(*p))) {
                    n = n * 10 + static_cast<uint64_t>(*p - '0');
                    // Clamping keeps n from overflowing however many digits follow: 42949672950
                    // becomes 4294967295 and stays there. The clamp value itself is refused below,
                    // so 4294967294 is the highest number accepted.
                    if (n >= 4294967295u)
                        n = 4294967295u;
                    ++p;
                }
                if (n >= 4294967295u || *p == '.')
                    throw sclError(numberStart, sclError::illegalLineNumber);
                p = skipBlanksAndTabs(p);
                if (asciiIsDigit(static_cast<unsigned char>(*p)))
                    throw sclError(p, sclError::commandOrAssignmentExpected);
                // For "10 PRINT" the entry maps 10 to the P. Lines without a number get no entry
                // and cannot be found by findLine.
                auto* entry = new sclLineEntry(static_cast<uint32_t>(n), p);
                if (!lineIndex.enter(entry)) {
                    delete entry;
                    throw sclError(numberStart, sclError::duplicateLineNumber);
                }
            }
            while (*p && *p != '\n')
                ++p;
            if (*p)
                ++p;
        }
    } catch (const sclError&) {
        // startPosition is still null here, so the next run starts over; entries left behind would
        // then look like duplicates.
        lineIndex.deleteAllEntries();
        throw;
    }
    const char* start = code.data;
    // Steps over the first line's number, so that the run begins at a statement and not at the
    // digits.
    while (asciiIsDigit(static_cast<unsigned char>(*start)) || *start == ' ' || *start == '\t')
        ++start;
    startPosition = start;
}

const char* sclSource::findLine(uint32_t number) const
{
    // The same cast as in sclLineEntry: numbers above 2147483647 turn negative on both sides and
    // still match.
    auto* e = static_cast<sclLineEntry*>(lineIndex.find(static_cast<int32_t>(number)));
    return e ? e->position : nullptr;
}

namespace {

// "number, KIND": a new entry of the kind under the number, opened for its own keywords.
template <class coderType>
int addCoder(gindexedPtrArray<coderType>& table, coderType* (*factory)(int32_t), const gstr& value, gparseObject** opened)
{
    uint32_t number = 0;
    const char* next = nullptr;
    int32_t kind = 0;
    if (parseUnsignedItem(value.c_str(), next, number) != 2 || parseKeyword(next, kind) != 1)
        return setter::badValue;
    coderType* coder = factory(kind);
    if (!coder)
        return setter::badValue;
    int added = 0;
    try {
        // The table owns the coder only once add has accepted it. If add throws or refuses the
        // number, the coder is deleted here and opened is left alone.
        added = table.add(number, coder);
    } catch (...) {
        delete coder;
        throw;
    }
    if (!added) {
        delete coder;
        return setter::givenTwice;
    }
    if (opened)
        *opened = coder;
    return setter::accepted;
}

}

int sclSource::setAttribute(int32_t token, const gstr& value, gparseObject** opened)
{
    switch (token) {
    case kwDECODER: return addCoder(decoders, createDecoder, value, opened);
    case kwENCODER: return addCoder(encoders, createValueEncoder, value, opened);
    case kwCODE: {
        if (value.length == 0)
            return setter::accepted;
        gstr line;
        const char* next = nullptr;
        // A further item after the line would be silently cut off: refuse it.
        if (line.interpretItem(value.data, next) != 1)
            return setter::badValue;
        appendLine(line);
        return setter::accepted;
    }
    case kwLIMIT: {
        // Zero can mark a limit not yet given because only positive values are accepted below.
        if (limit != 0)
            return setter::givenTwice;
        int32_t n = 0;
        if (value.isNull() || !parseInteger(value.data, n) || n <= 0)
            return setter::badValue;
        limit = n;
        return setter::accepted;
    }
    default: return setter::unknown;
    }
}

void sclSource::appendLine(const gstr& text)
{
    if (code.isNull()) {
        code = text;
        return;
    }
    // The line feed goes before each further line, so A and B give "A\nB" with none at the end.
    code.appendCharacter('\n');
    code.append(text);
}

void sclSource::setDefaults()
{
    if (code.isNull())
        code = "";
    settleYesNo(showAlways, gyesNo::no);
}
